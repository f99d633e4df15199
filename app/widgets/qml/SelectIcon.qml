// The selection badge: a check mark in a circle of inversePrimary.
import QtQuick
import Orvane.Widgets
import Orvane.Theme

Rectangle {
    objectName: "SelectIcon"
    implicitWidth: 24
    implicitHeight: 24
    radius: width / 2
    color: Theme.inversePrimary
    Behavior on color { ColorAnimation { duration: 200 } }
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: "\u2713"
        font.pixelSize: 16
        color: Theme.onSurface
    }
}
