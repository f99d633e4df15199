// The shade behind a modal dialog or sheet: the scrim (black) at the route's barrier opacity (54 % when fully
// shown); a tap on it asks the route to close without a value (the route refuses when it was
// opened as not dismissible).
import QtQuick
import Orvane.Theme
import Orvane.Widgets

Rectangle {
    id: barrier
    required property PageRoute route

    objectName: "barrier"
    anchors.fill: parent
    color: Theme.withAlpha(Theme.scrim, barrier.route.barrierOpacity)
    MouseArea {
        anchors.fill: parent
        onClicked: barrier.route.dismiss()
    }
}
