// The Material state layer: the content colour over the container at 8 % (hover), 10 %
// (pressed, focused).
import QtQuick

Rectangle {
    property color tint
    property bool hovered: false
    property bool pressed: false
    property bool focused: false

    color: tint
    opacity: pressed ? 0.10 : focused ? 0.10 : hovered ? 0.08 : 0
    visible: opacity > 0
}
