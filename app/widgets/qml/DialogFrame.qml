// A modal dialog centred over a 54 % black barrier and, as sheets do, a blurred picture of the
// page behind it (unless opened with blur false); a tap on the barrier closes it without a
// value unless the dialog was opened as not dismissible. The frame holds the keyboard while it is
// open (Esc, handled by the navigator, closes it the same way).
import QtQuick
import Orvane.Widgets
import Orvane.Theme

FocusScope {
    id: frame
    required property PageRoute route
    required property BaseNavigator navigator
    property Item contentHost: host

    objectName: route.kindName
    width: navigator.width
    height: navigator.height

    ModalBarrier { route: frame.route }
    Item {
        id: host
        objectName: "dialogHost"
        width: frame.route.content ? frame.route.content.implicitWidth : 0
        height: frame.route.content ? frame.route.content.implicitHeight : 0
        anchors.centerIn: parent
        opacity: frame.route.progress
        scale: 0.9 + 0.1 * frame.route.curvedProgress
        MouseArea { anchors.fill: parent }
    }
    Binding { target: frame.route.content; property: "width"; value: host.width }
    Binding { target: frame.route.content; property: "height"; value: host.height }
}
