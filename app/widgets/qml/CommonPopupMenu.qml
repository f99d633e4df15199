// The menu card of a popup: surface-container, corners of 14, as wide as its widest item (at
// least 200). A leaf item closes the popup first, then runs its action; a disabled item does
// nothing and the popup stays.
import QtQuick
import Orvane.Widgets
import Orvane.Theme

Rectangle {
    id: menu
    objectName: "CommonPopupMenu"

    property var items: []

    radius: Theme.tokens.commonCardRadius
    color: Theme.surfaceContainer
    border.width: 0.5
    border.color: Theme.outlineVariant
    clip: true
    implicitWidth: level.implicitWidth
    implicitHeight: level.implicitHeight

    PopupMenuLevel {
        id: level
        width: parent.width
        items: menu.items
        onActivated: item => {
            menu.BaseNavigator.pop()
            item.action()
        }
    }
}
