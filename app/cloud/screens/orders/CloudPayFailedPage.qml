// The payment window reported a failed or closed trade.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.Widgets
import Orvane.CloudKit

Rectangle {
    id: page
    // Fixed texts: the product's own Chinese texts, shown as they are in every language.
    readonly property string titleText: "支付未完成"
    readonly property string hintText: "可以返回订单页继续支付，或更换支付方式重试。"
    readonly property string backText: "返回上一页"
    // Fixed texts: symbols and figures, not words.
    readonly property string markText: "!"
    objectName: "CloudPayFailedPage"
    color: Theme.surface

    CloudAppBar {
        id: bar
        width: parent.width
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(page.width - 48, 420)
        spacing: Theme.tokens.spaceXl

        Rectangle {
            objectName: "cloudPayFailedIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            radius: height / 2
            color: "transparent"
            border.width: 4
            border.color: Theme.error
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: page.markText
                color: Theme.error
                font.pixelSize: Theme.displaySmall.pixelSize
                font.bold: true
            }
        }
        Text {
            objectName: "cloudPayFailedTitle"
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: page.titleText
            color: Theme.onSurface
            font.family: Theme.titleLarge.family
            font.pixelSize: Theme.titleLarge.pixelSize
            font.weight: Font.Medium
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.hintText
            color: Theme.onSurfaceVariant
            font: Theme.bodyMedium.font
        }
        FilledButton {
            objectName: "cloudPayFailedBack"
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.backText
            onClicked: page.BaseNavigator.pop()
        }
    }
}
