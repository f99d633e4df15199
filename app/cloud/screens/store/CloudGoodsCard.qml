// One plan of the store: name with the limited-return badge, the headline price, the price
// chips, the first benefit lines and the count of the others. A tap opens the plan's details.
import QtQuick
import Orvane.Controls
import Orvane.Theme
import Orvane.CloudKit
import Orvane.L10n

Rectangle {
    id: card
    // Fixed texts: the product's own Chinese texts, shown as they are in every language.
    readonly property string limitedText: FixedTexts.goodsLimitedTag
    readonly property string fromPriceLabel: FixedTexts.goodsFromPriceLabel
    objectName: "_GoodsCard"

    // One of CloudVipStoreViewModel.plans.
    property var plan: ({})
    signal tapped()

    implicitHeight: column.implicitHeight + 2 * Theme.tokens.spaceXl
    radius: Theme.tokens.commonCardRadius
    color: Theme.surface
    border.width: 1
    border.color: Theme.withAlpha(Theme.outlineVariant, 0.5)
    // A screen reader and the keyboard meet the card as a button named by its plan.
    PressArea {
        anchors.fill: parent
        radius: card.radius
        text: card.plan.name || ""
        onClicked: card.tapped()
    }

    Column {
        id: column
        x: Theme.tokens.spaceXl
        y: Theme.tokens.spaceXl
        width: card.width - 2 * Theme.tokens.spaceXl
        spacing: Theme.tokens.spaceMd

        Row {
            width: parent.width
            spacing: Theme.tokens.spaceMd
            Text {
                objectName: "cloudGoodsName"
                textFormat: Text.PlainText
                width: Math.min(implicitWidth, parent.width - (badge.visible ? badge.width + Theme.tokens.spaceMd : 0))
                text: card.plan.name || ""
                color: Theme.onSurface
                font.family: Theme.titleMedium.family
                font.pixelSize: CloudType.title
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Rectangle {
                id: badge
                objectName: "cloudGoodsBadge"
                visible: card.plan.badge === true
                width: badgeText.implicitWidth + Theme.tokens.spaceXl
                // Grows with the text scale; 22 at the normal size.
                height: Math.max(22, badgeText.implicitHeight + Theme.tokens.spaceXs)
                radius: height / 2
                color: CloudColors.orangeAccent
                Text {
                    id: badgeText
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: card.limitedText
                    color: CloudColors.onOrangeAccent
                    font.family: Theme.labelSmall.family
                    font.pixelSize: Theme.labelMedium.pixelSize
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
            font.pixelSize: CloudType.headline
            font.weight: Font.DemiBold
        }
        Flow {
            width: parent.width
            spacing: Theme.tokens.spaceSm
            Repeater {
                model: card.plan.chips || []
                Rectangle {
                    id: priceChip
                    required property string modelData
                    objectName: "cloudGoodsChip"
                    width: chipText.implicitWidth + 2 * Theme.tokens.spaceMdLg
                    height: Math.max(26, chipText.implicitHeight + Theme.tokens.spaceMd)
                    radius: height / 2
                    color: Theme.withAlpha(Theme.primary, 0.1)
                    Text {
                        id: chipText
                        objectName: "label"
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: priceChip.modelData
                        color: Theme.primary
                        font.family: Theme.labelMedium.family
                        font.pixelSize: Theme.labelMedium.pixelSize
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
