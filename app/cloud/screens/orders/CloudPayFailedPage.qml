// The payment window reported a failed or closed trade.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.Widgets
import Orvane.CloudKit
import Orvane.L10n

Rectangle {
    id: page
    // Fixed texts: the product's own Chinese texts, shown as they are in every language.
    readonly property string titleText: FixedTexts.payFailedTitle
    readonly property string hintText: FixedTexts.payFailedHint
    readonly property string backText: FixedTexts.payFailedBack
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
