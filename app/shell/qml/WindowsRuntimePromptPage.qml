// The Windows build is older than the oldest one supported; no way on from here.
import QtQuick
import Orvane.Theme

Rectangle {
    id: page
    objectName: "WindowsRuntimePromptPage"
    color: Theme.surface

    property string body: ""

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        spacing: 16

        Text {
            objectName: "promptIcon"
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "\u{1F5A5}"
            color: Theme.primary
            font.pixelSize: 56
        }
        Text {
            objectName: "promptTitle"
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Windows 版本过低"
            color: Theme.onSurface
            font: Theme.titleLarge.font
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "promptBody"
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: page.body
            color: Theme.onSurfaceVariant
            font: Theme.bodyMedium.font
            wrapMode: Text.Wrap
        }
    }
}
