// One order: the plan and the status label, the detail lines, and for an order waiting for
// payment the cancel and pay buttons. The card itself has no tap action.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.CloudKit
import Orvane.L10n

Rectangle {
    id: card
    // Fixed texts: the product's own Chinese texts, shown as they are in every language.
    readonly property string cancelText: FixedTexts.cancelButton
    readonly property string payText: FixedTexts.orderPay
    objectName: "cloudOrderCard"
    // One entry of the list for a screen reader: its plan and status, its lines and buttons inside.
    Accessible.role: Accessible.ListItem
    Accessible.name: card.order.planName || ""
    Accessible.description: card.order.statusLabel || ""

    // One of CloudOrderListViewModel.cards.
    property var order: ({})
    property bool busy: false
    signal cancelRequested(string tradeNo)
    signal payRequested(string tradeNo)

    readonly property color statusColor: order.status === "waiting" ? Theme.primary
                                       : order.status === "cancelled" ? Theme.onSurfaceVariant
                                       : CloudColors.orangeAccent

    implicitHeight: content.implicitHeight + 32
    radius: Theme.tokens.radiusMd
    color: Theme.surface
    border.width: 1
    border.color: Theme.withAlpha(Theme.outlineVariant, 0.5)

    Column {
        id: content
        x: 16
        y: 16
        width: card.width - 32
        spacing: Theme.tokens.spaceSm

        Item {
            width: parent.width
            height: Math.max(planName.implicitHeight, statusLabel.implicitHeight)
            Text {
                id: planName
                objectName: "cloudOrderPlanName"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                textFormat: Text.PlainText
                anchors.left: parent.left
                anchors.right: statusLabel.left
                anchors.rightMargin: Theme.tokens.spaceMd
                anchors.verticalCenter: parent.verticalCenter
                text: card.order.planName || ""
                color: Theme.onSurface
                font.family: Theme.titleMedium.family
                font.pixelSize: Theme.titleMedium.pixelSize
                font.weight: Font.Medium
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                id: statusLabel
                objectName: "cloudOrderStatus"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                textFormat: Text.PlainText
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: card.order.statusLabel || ""
                color: card.statusColor
                font.family: Theme.bodyMedium.family
                font.pixelSize: Theme.bodyMedium.pixelSize
            }
        }
        // qmllint disable unqualified
        Repeater {
            model: card.order.lines || []
            Text {
                textFormat: Text.PlainText
                required property string modelData
                objectName: "cloudOrderLine"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                width: content.width
                text: modelData
                color: Theme.onSurfaceVariant
                font.family: Theme.bodyMedium.family
                font.pixelSize: CloudType.note
                wrapMode: Text.Wrap
            }
        }
        Item {
            visible: card.order.payable === true
            width: parent.width
            height: visible ? 42 : 0
            Row {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                spacing: 20
                OutlinedButton {
                    objectName: "cloudOrderCancel"
                    width: 100
                    height: 34
                    text: card.cancelText
                    onClicked: card.cancelRequested(card.order.tradeNo || "")
                }
                FilledButton {
                    objectName: "cloudOrderPay"
                    width: 100
                    height: 34
                    text: card.payText
                    onClicked: {
                        if (!card.busy)
                            card.payRequested(card.order.tradeNo || "")
                    }
                }
            }
        }
    }
}
