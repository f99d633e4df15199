// The container transform: the closed element's rectangle grows into the full page (and back),
// surface-coloured, the page fading in after the first 20 % of the flight. The closed element is
// hidden in its place while its picture flies and while the page is open.
import QtQuick
import Orvane.Widgets
import Orvane.Theme

Item {
    id: frame
    required property PageRoute route
    required property BaseNavigator navigator
    property Item contentHost: host
    readonly property Item closedItem: route.closedItem
    property rect beginRect: route.closedRect()
    readonly property rect current: route.containerRect(beginRect, route.progress)

    objectName: route.kindName
    width: navigator.width
    height: navigator.height

    Component.onCompleted: {
        if (closedItem) {
            closedItem.grabToImage(result => picture.source = result.url)
            closedItem.opacity = 0
        }
    }
    Connections {
        target: frame.route
        function onClosingChanged() {
            // The closing flight ends where the closed element is now.
            frame.beginRect = frame.route.closedRect()
        }
        function onClosed() {
            if (frame.closedItem)
                frame.closedItem.opacity = 1
        }
    }
    Component.onDestruction: {
        if (closedItem)
            closedItem.opacity = 1
    }

    Rectangle {
        objectName: "container"
        x: frame.current.x
        y: frame.current.y
        width: frame.current.width
        height: frame.current.height
        color: Theme.surface
        clip: true
        Image {
            id: picture
            objectName: "closedPicture"
            visible: frame.route.progress < 1
            width: parent.width
            height: frame.beginRect.width > 0 ? frame.beginRect.height * parent.width / frame.beginRect.width : 0
            opacity: frame.route.containerClosedOpacity(frame.route.progress)
        }
        Item {
            id: host
            width: frame.width
            height: frame.height
            opacity: frame.route.containerOpenOpacity(frame.route.progress)
        }
    }
    Binding { target: frame.route.content; property: "width"; value: host.width }
    Binding { target: frame.route.content; property: "height"; value: host.height }
}
