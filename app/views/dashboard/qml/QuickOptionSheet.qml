// The sheet of a quick option card: the related network settings, editing the same records.
import QtQuick
import Orvane.Widgets
import Orvane.L10n
import Orvane.Dashboard

AdaptiveSheetScaffold {
    id: sheet
    objectName: "QuickOptionSheet"

    property QuickOptionModel model
    implicitWidth: 360

    Column {
        width: sheet.width
        ListItem {
            objectName: sheet.model && sheet.model.kind === "tun" ? "TUNItem" : "SystemProxyItem"
            width: parent.width
            title: sheet.model && sheet.model.kind === "tun" ? L10n.tun : L10n.systemProxy
            delegateKind: "switch"
            switchChecked: sheet.model ? sheet.model.checked : false
            onChanged: value => { if (sheet.model) sheet.model.setChecked(value) }
        }
        ListItem {
            objectName: "TunStackItem"
            visible: sheet.model !== null && sheet.model.kind === "tun"
            width: parent.width
            title: L10n.stackMode
            delegateKind: "options"
            options: sheet.model ? sheet.model.stacks : []
            value: sheet.model ? sheet.model.stack : ""
            onChanged: value => { if (sheet.model && value) sheet.model.setStack(value) }
        }
        ListItem {
            objectName: "BypassDomainItem"
            visible: sheet.model !== null && sheet.model.kind === "systemProxy"
            width: parent.width
            title: L10n.bypassDomain
            subtitle: sheet.model ? String(sheet.model.bypassCount) : ""
        }
    }
}
