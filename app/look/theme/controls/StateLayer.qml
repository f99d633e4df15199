// The Material state layer: the content colour over the container at 8 % (hover), 10 %
// (pressed, focused); while the keyboard is on the control (`focused`), the theme's focus ring
// round it as well, at full strength.
import QtQuick

Item {
    id: layer
    property color tint
    property bool hovered: false
    property bool pressed: false
    property bool focused: false
    property real radius: 0

    Rectangle {
        anchors.fill: parent
        radius: layer.radius
        color: layer.tint
        opacity: layer.pressed ? 0.10 : layer.focused ? 0.10 : layer.hovered ? 0.08 : 0
        visible: opacity > 0
    }
    FocusRing {
        radius: layer.radius
        shown: layer.focused
    }
}
