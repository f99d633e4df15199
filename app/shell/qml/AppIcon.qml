// The application's badge at the top of the side bar.
import QtQuick
import Orvane.Theme

Rectangle {
    objectName: "AppIcon"
    implicitWidth: 40
    implicitHeight: 40
    radius: 10
    color: Theme.primaryContainer
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: "OV"
        color: Theme.onPrimaryContainer
        font.pixelSize: 16
        font.weight: Font.Bold
    }
}
