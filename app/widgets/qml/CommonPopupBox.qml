// The anchor of a popup menu: holds its button (the default children) and opens `items` as a
// CommonPopupMenu beside it; open(offset) adds an extra offset to the anchor point, openAtBox()
// opens it as a context menu at the box. The menu follows the button when the window is resized.
import QtQuick
import Orvane.Widgets

Item {
    id: box
    objectName: "CommonPopupBox"

    property var items: []
    readonly property bool isOpen: route !== null
    property PageRoute route: null
    default property alias target: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    function open(offset) {
        box.openMenu({ offset: offset || Qt.point(0, 0) })
    }
    // As a context menu: its top-left corner at the box (placed where the press was).
    function openAtBox() {
        box.openMenu({ atAnchor: true })
    }
    function openMenu(options) {
        const nav = box.BaseNavigator.navigator
        if (!nav)
            return
        box.route = nav.openPopup(Routes.url("CommonPopupMenu"), box, { items: box.items },
                                  () => box.route = null, options)
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
