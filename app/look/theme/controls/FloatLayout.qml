// The main content centred, the floating component (a FloatWrapper) at the bottom-right corner.
import QtQuick

Item {
    id: layout
    objectName: "FloatLayout"

    default property alias content: main.data
    property Item floating: null

    Item {
        id: main
        anchors.fill: parent
    }

    onFloatingChanged: if (floating) {
        floating.parent = layout
        floating.anchors.right = layout.right
        floating.anchors.bottom = layout.bottom
        floating.z = 1
    }
}
