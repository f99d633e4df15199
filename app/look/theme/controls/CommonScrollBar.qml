// The screens' scroll bar: 6 px, radius 6, draggable, with track and thumb visibility given.
import QtQuick

ScrollBar {
    objectName: "CommonScrollBar"
    thickness: 6
    radius: 6
    interactive: true
}
