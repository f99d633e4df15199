// What a bare pointer area becomes so that the keyboard and a screen reader reach it as well: it
// takes the keyboard on Tab, presses on Space, Enter and Return, is named and pressable in the
// accessibility tree (the accessible press does what a click does) and shows the theme's focus
// ring while the keyboard is on it. It lies over what it presses; `radius` rounds its ring like
// the shape beneath.
//
// A plain item, not a button template: a template writes its own checked and pressed states
// into the accessible properties when it completes, over the bindings a card gives them.
import QtQuick
import Orvane.Theme

Item {
    id: control

    property string text
    property real radius: 0
    property int cursorShape: Qt.PointingHandCursor
    readonly property bool hovered: pointer.containsMouse
    readonly property bool down: pointer.pressed
    signal clicked()

    function press(event) {
        if (!event.isAutoRepeat && control.enabled)
            control.clicked()
        event.accepted = true
    }

    // A click leaves the keyboard where it was: having it means the keyboard brought it here,
    // so the ring shows whenever it has it.
    activeFocusOnTab: enabled
    Accessible.role: Accessible.Button
    Accessible.name: control.text
    Accessible.onPressAction: if (control.enabled) control.clicked()
    Keys.onSpacePressed: event => control.press(event)
    Keys.onReturnPressed: event => control.press(event)
    Keys.onEnterPressed: event => control.press(event)

    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: control.cursorShape
        onClicked: control.clicked()
    }
    FocusRing {
        radius: control.radius
        shown: control.activeFocus
    }
}
