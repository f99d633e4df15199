// One plan of the store: name with the limited-return badge, the headline price, the price
// chips, the first benefit lines and the count of the others. A tap opens the plan's details.
import QtQuick
import Orvane.Theme
import Orvane.CloudKit

Rectangle {
    id: card
    // Fixed texts: the product's own Chinese texts, shown as they are in every language.
    readonly property string limitedText: "限时返场"
    readonly property string fromPriceLabel: "低至 ￥"
    objectName: "_GoodsCard"

    // One of CloudVipStore.plans.
    property var plan: ({})
    signal tapped()

    implicitHeight: column.implicitHeight + 32
    radius: 14
    color: Theme.surface
    border.width: 1
    border.color: Theme.withAlpha(Theme.outlineVariant, 0.5)
    // A screen reader meets the card as a button named by its plan, and presses it as a tap.
    Accessible.role: Accessible.Button
    Accessible.name: card.plan.name || ""
    Accessible.onPressAction: card.tapped()

    TapHandler {
        onTapped: card.tapped()
    }

    Column {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: 8

        Row {
            width: parent.width
            spacing: 8
            Text {
                objectName: "cloudGoodsName"
                textFormat: Text.PlainText
                width: Math.min(implicitWidth, parent.width - (badge.visible ? badge.width + 8 : 0))
                text: card.plan.name || ""
                color: Theme.onSurface
                font.family: Theme.titleMedium.family
                font.pixelSize: 17
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Rectangle {
                id: badge
                objectName: "cloudGoodsBadge"
                visible: card.plan.badge === true
                width: badgeText.implicitWidth + 16
                height: 22
                radius: 11
                color: "#FF9800"
                Text {
                    id: badgeText
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: card.limitedText
                    color: "white"
                    font.family: Theme.labelSmall.family
                    font.pixelSize: 12
                }
            }
        }
        Text {
            objectName: "cloudGoodsHeadline"
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignRight
            text: card.fromPriceLabel + (card.plan.headline || "")
            color: Theme.error
            font.family: Theme.titleMedium.family
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        Flow {
            width: parent.width
            spacing: 6
            Repeater {
                model: card.plan.chips || []
                Rectangle {
                    id: priceChip
                    required property string modelData
                    objectName: "cloudGoodsChip"
                    width: chipText.implicitWidth + 20
                    height: 26
                    radius: 13
                    color: Theme.withAlpha(Theme.primary, 0.1)
                    Text {
                        id: chipText
                        objectName: "label"
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: priceChip.modelData
                        color: Theme.primary
                        font.family: Theme.labelMedium.family
                        font.pixelSize: 12
                    }
                }
            }
        }
        // qmllint disable unqualified
        Repeater {
            model: card.plan.benefits || []
            Text {
                textFormat: Text.PlainText
                required property string modelData
                objectName: "cloudGoodsBenefit"
                width: column.width
                text: modelData
                color: Theme.onSurfaceVariant
                font: Theme.bodyMedium.font
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Text {
            objectName: "cloudGoodsMore"
            textFormat: Text.PlainText
            visible: (card.plan.more || "").length > 0
            width: parent.width
            text: card.plan.more || ""
            color: Theme.primary
            font: Theme.bodySmall.font
        }
    }
}
