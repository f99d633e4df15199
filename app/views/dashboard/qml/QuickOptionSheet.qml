// The sheet of a quick option card: the related items of the network settings, the same
// components editing the same records.
import QtQuick
import Orvane.Widgets
import Orvane.Config
import Orvane.Dashboard
import Orvane.Theme

AdaptiveSheetScaffold {
    id: sheet
    objectName: "QuickOptionSheet"

    property QuickOptionViewModel model
    readonly property bool tun: model !== null && model.kind === "tun"
    implicitWidth: Theme.tokens.sheetWidth

    Column {
        width: sheet.width
        Loader {
            width: parent.width
            sourceComponent: sheet.tun ? tunItems : systemProxyItems
        }
    }
    Component {
        id: tunItems
        Column {
            TUNItem {}
            TunStackItem {}
        }
    }
    Component {
        id: systemProxyItems
        Column {
            SystemProxyItem {}
            BypassDomainItem {}
        }
    }
}
