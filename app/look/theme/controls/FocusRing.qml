// Where the keyboard is: a ring in the theme's focus colour just inside the edge of the control
// it fills. Inside, so a list or a card that clips its content never cuts it off.
import QtQuick
import Orvane.Theme

Rectangle {
    objectName: "focusRing"
    property bool shown: false

    anchors.fill: parent
    visible: shown
    z: 1000
    color: "transparent"
    border.width: Theme.tokens.focusRingWidth
    border.color: Theme.tokens.focusRing
}
