// A popup beside its anchor: its top-right corner 48 pixels right of and 8 above the anchor's
// top-left corner, kept 16 pixels inside the right and bottom edges. It grows from that corner
// along the ease-out-back curve; a tap outside closes it without a value.
import QtQuick
import Orvane.Widgets

FocusScope {
    id: frame
    required property PageRoute route
    required property BaseNavigator navigator
    property Item contentHost: host
    readonly property real popupWidth: route.content ? route.content.implicitWidth : 0
    readonly property real popupHeight: route.content ? route.content.implicitHeight : 0
    // Re-placed when the window (and with it the anchor) moves.
    readonly property point position: route.popupPosition(popupWidth, popupHeight, width, height)
    // The route's options are a free-form map: read through an untyped value.
    readonly property var options: route.options

    objectName: route.kindName
    width: navigator.width
    height: navigator.height

    MouseArea {
        objectName: "barrier"
        anchors.fill: parent
        onClicked: frame.route.dismiss()
    }
    Item {
        id: host
        objectName: "popupHost"
        x: frame.position.x
        y: frame.position.y - 0.02 * height * (1 - frame.route.curvedProgress)
        width: frame.popupWidth
        height: frame.popupHeight
        opacity: Math.max(0, Math.min(1, frame.route.curvedProgress))
        transform: Scale {
            // It grows from the corner at its anchor: the top-left one of a context menu.
            origin.x: frame.options.atAnchor === true ? 0 : host.width
            origin.y: 0
            xScale: Math.max(0, frame.route.curvedProgress)
            yScale: Math.max(0, frame.route.curvedProgress)
        }
        MouseArea { anchors.fill: parent }
    }
    Binding { target: frame.route.content; property: "width"; value: host.width }
    Binding { target: frame.route.content; property: "height"; value: host.height }
}
