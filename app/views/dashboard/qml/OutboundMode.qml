// The mode card of the professional grid: the three modes as radio rows.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n
import Orvane.Dashboard

CommonCard {
    id: card
    objectName: "OutboundMode"

    readonly property alias model: vm
    headerLabel: L10n.outboundMode
    headerIcon: "\u21C5"
    interactive: false
    implicitHeight: Dashboard.widgetHeight(2)

    OutboundModeModel { id: vm }

    Column {
        id: rows
        width: card.width
        readonly property real available: card.height - 16 - Theme.titleSmall.lineHeight - 8
        topPadding: 4
        Repeater {
            model: vm.modes
            delegate: Item {
                id: row
                objectName: "modeRow_" + modelData
                required property string modelData
                width: rows.width
                height: Math.min(rows.available / 3, Theme.bodyMedium.lineHeight + 16)
                RadioButton {
                    id: radio
                    x: 12 * Dashboard.spacing() / 14
                    anchors.verticalCenter: parent.verticalCenter
                    checked: vm.mode === row.modelData
                    onClicked: vm.choose(row.modelData)
                }
                Text {
                    anchors.left: radio.right
                    anchors.leftMargin: 8
                    anchors.right: parent.right
                    anchors.rightMargin: 16 * Dashboard.spacing() / 14
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.text(row.modelData)
                    elide: Text.ElideRight
                    font.family: Theme.bodyMedium.family
                    font.pixelSize: Theme.bodyMedium.pixelSize
                    font.weight: Font.Medium
                    color: Theme.onSurface
                }
                MouseArea {
                    anchors.fill: parent
                    z: -1
                    onClicked: vm.choose(row.modelData)
                }
            }
        }
    }
}
