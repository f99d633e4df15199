// The shade behind a modal dialog or sheet: the scrim (black) at the route's barrier opacity (54 % when fully
// shown), over a blurred picture of the page behind when the route asks for it (sheets and
// dialogs do); a tap on it asks the route to close without a value (the route refuses when it was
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
    BlurSnapshot {
        objectName: "blur"
        z: -1
        anchors.fill: parent
        source: barrier.route.below
        active: barrier.route.blur
        visible: active
        opacity: barrier.route.progress
    }
    MouseArea {
        anchors.fill: parent
        onClicked: barrier.route.dismiss()
    }
}
