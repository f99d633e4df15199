// A modal sheet rising from the bottom edge (mobile layout). It takes at most 9/16 of the height
// unless it is scroll-controlled; a tap on the barrier closes it without a value.
import QtQuick
import Orvane.Widgets
import Orvane.Theme

FocusScope {
    id: frame
    required property PageRoute route
    required property BaseNavigator navigator
    property Item contentHost: host
    readonly property real maxHeight: route.scrollControlled ? height : height * 9 / 16
    readonly property real contentHeight: route.content && route.content.implicitHeight > 0
                                          ? route.content.implicitHeight : maxHeight

    objectName: route.kindName
    width: navigator.width
    height: navigator.height
    clip: true

    ModalBarrier { route: frame.route }
    Rectangle {
        id: sheet
        objectName: "BottomSheet"
        width: Math.min(frame.width, 640)
        anchors.horizontalCenter: parent.horizontalCenter
        height: Math.min(frame.contentHeight, frame.maxHeight) + radius
        y: frame.route.bottomSheetY(frame.height, height - radius, frame.route.progress)
        radius: 28
        color: Theme.surfaceContainerLow
        MouseArea { anchors.fill: parent }
        Item {
            id: host
            x: 0
            y: 0
            width: parent.width
            height: parent.height - parent.radius
        }
    }
    Binding { target: frame.route.content; property: "width"; value: host.width }
    Binding { target: frame.route.content; property: "height"; value: host.height }
}
