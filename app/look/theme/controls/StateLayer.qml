// The Material state layer: the content colour over the container at 8 % (hover), 10 %
// (pressed, focused); while the keyboard is on the control (`focused`), the theme's focus ring
// round it as well, at full strength.
import QtQuick

Item {
    id: stateLayer
    property color tint
    property bool hovered: false
    property bool pressed: false
    property bool focused: false
    property real radius: 0

    // Both parts are made while they show only: a page holds a layer for every card and tab, and
    // nearly all of them rest.
    Loader {
        anchors.fill: parent
        active: stateLayer.pressed || stateLayer.focused || stateLayer.hovered
        sourceComponent: Rectangle {
            radius: stateLayer.radius
            color: stateLayer.tint
            opacity: stateLayer.pressed || stateLayer.focused ? 0.10 : 0.08
        }
    }
    Loader {
        anchors.fill: parent
        z: 1000
        active: stateLayer.focused
        sourceComponent: FocusRing {
            radius: stateLayer.radius
            shown: true
        }
    }
}
