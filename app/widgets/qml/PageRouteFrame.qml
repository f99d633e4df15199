// A full page: the mobile shared-axis slide or the desktop fade, fixed when the page was pushed.
import QtQuick
import Orvane.Widgets

Item {
    id: frame
    required property PageRoute route
    required property BaseNavigator navigator
    property Item contentHost: host

    objectName: route.kindName
    width: navigator.width
    height: navigator.height
    x: route.pageDx
    opacity: route.pageOpacity

    Item {
        id: host
        anchors.fill: parent
    }
    Binding { target: frame.route.content; property: "width"; value: host.width }
    Binding { target: frame.route.content; property: "height"; value: host.height }
    // While it moves, the page takes no input.
    MouseArea {
        anchors.fill: parent
        visible: frame.route.progress < 1
    }
}
