// The menu card of a popup: surface-container, corners of 14, raised over the page by the kit's
// shadow, as wide as its widest item (at least 200). The rows paint only what differs from the card
// (a dangerous item, the hover layer), rounded where they meet its corners. A leaf item closes the popup first, then runs its action; a disabled item does
// nothing and the popup stays.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls

Rectangle {
    id: menu
    objectName: "CommonPopupMenu"

    property var items: []

    radius: Theme.tokens.commonCardRadius
    color: Theme.surfaceContainer
    border.width: 0.5
    border.color: Theme.outlineVariant
    implicitWidth: level.implicitWidth
    implicitHeight: level.implicitHeight

    ElevationShadow {
        radius: menu.radius
        offset: 4
        strength: 0.16
    }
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
