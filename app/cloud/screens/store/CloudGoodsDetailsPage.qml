// One plan: its price for the chosen billing period and its benefits, the period chips, the
// coupon check with the preview of the payable amount, and Buy now (order list for an unpaid
// order, else the confirmation sheet and the payment window).
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n
import Orvane.Widgets
import Orvane.CloudKit
import Orvane.CloudStore

Rectangle {
    id: page
    // Fixed texts: the currency sign, the same in every language.
    readonly property string currencySign: "￥"
    objectName: "CloudGoodsDetailsPage"

    property int goodsId: 0

    color: Theme.surface

    CloudGoodsDetailsViewModel {
        id: details
        objectName: "cloudGoodsDetails"
        goodsId: page.goodsId
        onNavigate: (name, properties) => page.BaseNavigator.push(Routes.url(name), properties)
        onUnpaidOrderFound: {
            if (!page.BaseNavigator.push(Routes.url("CloudOrderPage"), {}, () => details.ordersClosed()))
                details.ordersClosed()
        }
        onConfirmRequested: page.BaseNavigator.openSheet(confirmSheet, { details: details }, go => {
            if (go === true)
                details.payNow()
        }, { scrollControlled: false })
    }
    Timer {
        interval: 0
        running: true
        onTriggered: details.opened()
    }

    Component {
        id: confirmSheet
        CloudOrderConfirmSheet {}
    }

    // A tap outside the input takes the keyboard away from it.
    TapHandler {
        onTapped: page.forceActiveFocus()
    }

    CloudAppBar {
        id: bar
        width: parent.width
        title: L10n.cloudGoodsDetailTitle
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.bottom: bottomBar.top
        width: parent.width
        contentHeight: body.implicitHeight + 32
        clip: true

        Column {
            id: body
            y: 12
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(page.width - 32, 720)
            spacing: Theme.tokens.spaceLg

            Rectangle {
                objectName: "cloudGoodsPlanCard"
                width: parent.width
                height: planColumn.implicitHeight + 32
                radius: Theme.tokens.commonCardRadius
                color: Theme.surface
                border.width: 1
                border.color: Theme.withAlpha(Theme.outlineVariant, 0.5)
                Column {
                    id: planColumn
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: Theme.tokens.spaceMd
                    Text {
                        objectName: "cloudGoodsDetailName"
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        textFormat: Text.PlainText
                        width: parent.width
                        text: details.name
                        color: Theme.onSurface
                        font.family: Theme.titleMedium.family
                        font.pixelSize: CloudType.headline
                        font.weight: Font.DemiBold
                        wrapMode: Text.Wrap
                    }
                    Text {
                        objectName: "cloudGoodsDetailPrice"
                        textFormat: Text.StyledText
                        text: L10n.cloudPriceFrom + " <font color=\"" + Theme.error + "\">￥" + details.priceText + " </font>" + L10n.cloudPriceStartingAt
                        color: Theme.onSurface
                        font: Theme.bodyLarge.font
                    }
                    // qmllint disable unqualified
                    Repeater {
                        model: details.contentLines
                        Text {
                            textFormat: Text.PlainText
                            required property string modelData
                            objectName: "cloudGoodsDetailLine"
                            width: planColumn.width
                            text: modelData
                            color: Theme.onSurfaceVariant
                            font: Theme.bodyMedium.font
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }

            Flow {
                objectName: "cloudGoodsPeriods"
                visible: details.periods.length >= 2
                width: parent.width
                spacing: Theme.tokens.spaceMd
                // qmllint disable unqualified
                Repeater {
                    model: details.periods
                    Rectangle {
                        id: chip
                        required property var modelData
                        readonly property bool selected: modelData.label === details.selectedLabel
                        objectName: "cloudGoodsPeriodChip"
                        width: chipLabel.implicitWidth + 32
                        height: 34
                        radius: Theme.tokens.radiusSm
                        color: selected ? Theme.withAlpha(Theme.primary, 0.16) : Theme.surface
                        border.width: 1
                        border.color: selected ? Theme.primary : Theme.outlineVariant
                        Text {
                            id: chipLabel
                            objectName: "label"
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: chip.modelData.label
                            color: chip.selected ? Theme.primary : Theme.onSurface
                            font: Theme.labelLarge.font
                        }
                        PressArea {
                            anchors.fill: parent
                            radius: chip.radius
                            text: chip.modelData.label
                            Accessible.role: Accessible.RadioButton
                            Accessible.checkable: true
                            Accessible.checked: chip.selected
                            onClicked: details.selectPeriod(chip.modelData.key)
                        }
                    }
                }
            }

            Rectangle {
                objectName: "cloudCouponCard"
                width: parent.width
                height: couponColumn.implicitHeight + 32
                radius: Theme.tokens.commonCardRadius
                color: Theme.surface
                border.width: 1
                border.color: Theme.withAlpha(Theme.outlineVariant, 0.5)
                Column {
                    id: couponColumn
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: Theme.tokens.spaceMd
                    Text {
                        textFormat: Text.PlainText
                        text: L10n.cloudCouponCodeLabel
                        color: Theme.onSurface
                        font: Theme.titleSmall.font
                    }
                    Row {
                        width: parent.width
                        spacing: Theme.tokens.spaceMd
                        OutlinedTextField {
                            id: coupon
                            objectName: "cloudCouponInput"
                            width: parent.width - verify.width - 8
                            placeholderText: L10n.cloudCouponCodeLabel
                        }
                        TonalButton {
                            id: verify
                            objectName: "cloudCouponVerify"
                            y: (coupon.height - height) / 2
                            text: L10n.cloudCouponVerify
                            onClicked: details.checkCoupon(coupon.text)
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        id: bottomBar
        objectName: "cloudGoodsBottomBar"
        anchors.bottom: parent.bottom
        width: parent.width
        height: 72
        color: Theme.surface
        Row {
            id: amountRow
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.tokens.spaceSm
            Text {
                textFormat: Text.PlainText
                height: payable.height
                verticalAlignment: Text.AlignBottom
                bottomPadding: 3
                text: L10n.cloudOrderAmountWithColon
                color: Theme.onSurface
                font: Theme.bodyMedium.font
            }
            Text {
                objectName: "cloudGoodsStruck"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                textFormat: Text.PlainText
                height: payable.height
                verticalAlignment: Text.AlignBottom
                bottomPadding: 3
                visible: details.discounted
                text: page.currencySign + details.priceText
                color: Theme.onSurfaceVariant
                font.family: Theme.bodyMedium.family
                font.pixelSize: CloudType.note
                font.strikeout: true
            }
            Text {
                id: payable
                objectName: "cloudGoodsPayable"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                textFormat: Text.PlainText
                text: page.currencySign + details.payableText
                color: Theme.error
                font.family: Theme.titleMedium.family
                font.pixelSize: CloudType.heading
                font.weight: Font.DemiBold
            }
        }
        CloudGradientButton {
            objectName: "cloudBuyNow"
            anchors.right: parent.right
            anchors.rightMargin: Theme.tokens.spaceXl
            anchors.verticalCenter: parent.verticalCenter
            // Narrower on a narrow window, so the amount keeps a gap of 12 before it.
            width: Math.max(96, Math.min(140, bottomBar.width - amountRow.x - amountRow.implicitWidth - 12 - 16))
            height: 46
            text: L10n.cloudBuyNow
            onClicked: details.buy(coupon.text)
        }
    }
}
