// The selection badge: a check mark in a circle of inversePrimary.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls

Rectangle {
    objectName: "SelectIcon"
    implicitWidth: Theme.tokens.iconSize
    implicitHeight: Theme.tokens.iconSize
    radius: width / 2
    color: Theme.inversePrimary
    Behavior on color { ColorAnimation { duration: 200 } }
    Icon {
        anchors.centerIn: parent
        name: "check"
        size: Theme.tokens.iconSizeSm
        color: Theme.onSurface
    }
}
