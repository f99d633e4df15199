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

    // Both parts are made while they show only: a page holds a layer for every card and tab, and
    // nearly all of them rest. A loader's item lives in a context of its own, so what it draws
    // with is handed over.
    Loader {
        anchors.fill: parent
        active: layer.pressed || layer.focused || layer.hovered
        sourceComponent: Rectangle {}
        onLoaded: {
            item.radius = Qt.binding(() => layer.radius)
            item.color = Qt.binding(() => layer.tint)
            item.opacity = Qt.binding(() => layer.pressed || layer.focused ? 0.10 : 0.08)
        }
    }
    Loader {
        anchors.fill: parent
        z: 1000
        active: layer.focused
        sourceComponent: FocusRing {
            shown: true
        }
        onLoaded: item.radius = Qt.binding(() => layer.radius)
    }
}
