// The mode card of the simple layout: the current mode; a tap opens the mode sheet.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.L10n
import Orvane.Dashboard
import Orvane.Controls

CommonCard {
    id: card
    objectName: "OutboundModeV2"

    readonly property alias model: vm
    implicitHeight: Dashboard.widgetHeight(1)
    accessibleName: L10n.outboundMode
    // Read through localeName, so a language chosen while it shows re-labels it.
    readonly property string modeLabel: L10n.localeName.length >= 0 ? L10n.text(vm.mode) : vm.mode
    Accessible.description: card.modeLabel

    OutboundModeViewModel { id: vm }

    // A modal bottom sheet on every layout, the side sheet of other panels not even on the desktop.
    function showModeSelector() {
        const openedWith = vm.mode
        card.BaseNavigator.openSheet(Routes.url("OutboundModeSheet"),
                                               { mode: openedWith, model: vm },
                                               result => vm.sheetClosed(openedWith, result),
                                               { bottomSheet: true })
    }
    onClicked: card.showModeSelector()

    Column {
        x: Theme.tokens.spaceXl
        width: card.width - Theme.tokens.spaceXxxl
        y: (card.height - height) / 2
        spacing: Theme.tokens.spaceSm
        Item {
            width: parent.width
            height: 20
            Icon {
                id: modeIcon
                anchors.verticalCenter: parent.verticalCenter
                name: "call_split"
                size: Theme.tokens.iconSizeSm
                color: Theme.onSurfaceVariant
            }
            Text {
                textFormat: Text.PlainText
                anchors.left: modeIcon.right
                anchors.leftMargin: Theme.tokens.spaceSm
                anchors.right: expand.left
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.outboundMode
                elide: Text.ElideRight
                font: Theme.bodySmall.font
                color: Theme.onSurfaceVariant
            }
            Icon {
                id: expand
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                name: "expand_more"
                size: Theme.tokens.iconSizeLg
                color: Theme.onSurfaceVariant
            }
        }
        Text {
            objectName: "modeLabel"
            textFormat: Text.PlainText
            width: parent.width
            text: card.modeLabel
            elide: Text.ElideRight
            font.family: Theme.titleMedium.family
            font.pixelSize: Theme.titleMedium.pixelSize
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
    }
}
