// Shown while the start-up sequence runs.
import QtQuick
import Orvane.Theme
import Orvane.Controls

Rectangle {
    objectName: "StartupSplash"
    color: Theme.surface

    Column {
        anchors.centerIn: parent
        spacing: Theme.tokens.spaceXl

        Text {
            objectName: "splashTitle"
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "OV"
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
            text: "正在啟動…"
            color: Theme.onSurfaceVariant
            font: Theme.bodySmall.font
        }
    }
}
