// A modal sheet that enters from the right edge over a 54 % black barrier (and, when asked, a
// blurred picture of the page behind it). A tap on the barrier closes it without a value.
import QtQuick
import Orvane.Widgets
import Orvane.Theme

FocusScope {
    id: frame
    required property PageRoute route
    required property BaseNavigator navigator
    property Item contentHost: host
    readonly property real maxWidth: route.maxWidth
    readonly property real contentWidth: route.content && route.content.implicitWidth > 0
                                         ? route.content.implicitWidth : maxWidth

    objectName: route.kindName
    width: navigator.width
    height: navigator.height
    clip: true

    ModalBarrier { route: frame.route }
    Rectangle {
        id: sheet
        objectName: "SideSheet"
        width: Math.max(0, Math.min(frame.contentWidth, frame.maxWidth, frame.width))
        height: frame.height
        x: frame.route.sideSheetX(frame.width, width, frame.route.progress)
        color: Theme.surface
        MouseArea { anchors.fill: parent }
        Item {
            id: host
            objectName: "SideSheet child"
            anchors.fill: parent
        }
    }
    Binding { target: frame.route.content; property: "width"; value: host.width }
    Binding { target: frame.route.content; property: "height"; value: host.height }
}
