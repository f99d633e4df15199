// The plan card: plan name, expiry, traffic used out of the allowance, and "Buy now" while no
// plan is active.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n
import Orvane.Dashboard

Rectangle {
    id: card
    // Fixed texts: the product's own Chinese texts, shown as they are in every language.
    readonly property string usedLabel: FixedTexts.dashboardUsedLabel
    objectName: "ShopDetailSection"

    required property DashboardViewModel model
    signal buyNow()

    radius: Theme.tokens.commonCardRadius
    color: Theme.surfaceContainerLow
    implicitHeight: card.model.planState === "loading" ? 72 : content.implicitHeight + 28

    CircularProgress {
        objectName: "planLoading"
        anchors.centerIn: parent
        width: 22
        height: 22
        strokeWidth: 2
        indeterminate: true
        visible: card.model.planState === "loading"
    }
    Column {
        id: content
        visible: card.model.planState !== "loading"
        x: Theme.tokens.spaceXl
        y: 14
        width: card.width - Theme.tokens.spaceXxxl
        spacing: Theme.tokens.spaceSm
        Text {
            objectName: "planName"
            textFormat: Text.PlainText
            width: parent.width
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            text: card.model.planName.length > 0 ? card.model.planName : L10n.cloudPlanNotActivated
            font.pixelSize: Theme.titleMedium.pixelSize
            font.weight: Font.DemiBold
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            color: Theme.onSurface
        }
        Text {
            objectName: "planExpiry"
            textFormat: Text.PlainText
            width: parent.width
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            text: L10n.expirationTime + "：" + card.model.expiryText
            font.pixelSize: Theme.bodySmall.pixelSize
            elide: Text.ElideRight
            color: Theme.onSurfaceVariant
        }
        Text {
            objectName: "planUsage"
            textFormat: Text.PlainText
            width: parent.width
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            text: card.usedLabel + card.model.usedText + " / " + card.model.totalText
            font.pixelSize: Theme.bodySmall.pixelSize
            elide: Text.ElideRight
            color: Theme.onSurfaceVariant
        }
        Rectangle {
            objectName: "planBar"
            width: parent.width
            height: 4
            radius: 3
            color: Theme.tokens.planBarTrack
            Rectangle {
                objectName: "planBarValue"
                height: parent.height
                radius: 3
                width: parent.width * (card.model.planActive ? Math.max(0, Math.min(1, card.model.ratio)) : 0)
                color: Theme.primary
            }
        }
        Item {
            width: parent.width
            height: buy.visible ? buy.implicitHeight : 0
            TextButton {
                id: buy
                objectName: "planBuyNow"
                anchors.right: parent.right
                visible: !card.model.planActive
                text: L10n.cloudBuyNow
                onClicked: card.buyNow()
            }
        }
    }
}
