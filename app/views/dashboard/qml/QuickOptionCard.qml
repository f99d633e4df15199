// The TUN and system-proxy cards: a switch for the setting; a press elsewhere opens the sheet with
// the related network settings.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n
import Orvane.Dashboard

CommonCard {
    id: card

    // "tun" or "systemProxy".
    property string kind: "tun"
    readonly property alias model: vm
    objectName: kind === "tun" ? "TUNButton" : "SystemProxyButton"
    headerLabel: kind === "tun" ? L10n.tun : L10n.systemProxy
    headerIcon: kind === "tun" ? "stacked_line_chart" : "shuffle"
    implicitHeight: Dashboard.widgetHeight(1)

    QuickOptionViewModel {
        id: vm
        kind: card.kind
    }
    onClicked: card.BaseNavigator.openSheet(Routes.url("QuickOptionSheet"),
                                                      { model: vm, title: card.headerLabel })

    Item {
        width: card.width
        height: card.height - Theme.tokens.spaceXl - Measure.titleSmallHeight
        Item {
            x: Theme.tokens.spaceXl
            width: parent.width - Theme.tokens.spaceXxxl
            height: Theme.tokens.controlHeightCompact
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Theme.tokens.spaceSm
            TooltipText {
                anchors.left: parent.left
                anchors.right: toggle.left
                anchors.rightMargin: Theme.tokens.spaceMd
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.options
                font.family: Theme.titleSmall.family
                font.pixelSize: Theme.labelMedium.pixelSize
                font.weight: Font.Light
                color: Theme.onSurfaceVariant
            }
            Switch {
                id: toggle
                objectName: "quickSwitch"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                checked: vm.checked
                Accessible.name: card.headerLabel
                onToggled: vm.setChecked(checked)
            }
        }
    }
}
