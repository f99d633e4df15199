// A strip for the title bar, the application's pages below it, the title bar drawn over the top.
import QtQuick

Item {
    id: container
    objectName: "WindowHeaderContainer"
    default property alias content: body.data
    readonly property real headerHeight: 40

    Item {
        id: body
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; top: parent.top; topMargin: container.headerHeight }
    }
    WindowHeader {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: container.headerHeight
    }
}
