// The selection badge: a check mark in a circle of inversePrimary.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls

Rectangle {
    objectName: "SelectIcon"
    implicitWidth: 24
    implicitHeight: 24
    radius: width / 2
    color: Theme.inversePrimary
    Behavior on color { ColorAnimation { duration: 200 } }
    Icon {
        anchors.centerIn: parent
        name: "check"
        size: 16
        color: Theme.onSurface
    }
}
