// Shown while the start-up sequence runs.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n

Rectangle {
    id: splash
    // Fixed texts: the product's mark, the same in every language.
    readonly property string brandMark: "OV"
    // Fixed texts: shown before the catalogs are loaded, so they are the product's own texts.
    readonly property string startingText: FixedTexts.startupStarting
    objectName: "StartupSplash"
    color: Theme.surface

    Column {
        anchors.centerIn: parent
        spacing: Theme.tokens.spaceXl

        Text {
            objectName: "splashTitle"
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: splash.brandMark
            color: Theme.onSurface
            font.pixelSize: Theme.headlineLarge.pixelSize
            font.weight: Font.DemiBold
        }
        CircularProgress {
            objectName: "splashProgress"
            anchors.horizontalCenter: parent.horizontalCenter
            indeterminate: true
        }
        Text {
            objectName: "splashMessage"
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: splash.startingText
            color: Theme.onSurfaceVariant
            font: Theme.bodySmall.font
        }
    }
}
