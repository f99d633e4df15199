// The expand chevron, turned half a turn along the Material standard curve over 200 ms when
// expanded. Created expanded, it starts turned.
import QtQuick
import Orvane.Controls
import Orvane.Theme

Item {
    id: icon
    objectName: "CommonExpandIcon"

    property bool expanded: false
    property color color: Theme.onSurfaceVariant
    property real value: expanded ? 1 : 0

    implicitWidth: Theme.tokens.iconSize
    implicitHeight: Theme.tokens.iconSize
    rotation: 180 * Motion.standard(value)

    Behavior on value {
        id: turn
        enabled: false
        NumberAnimation { duration: 200 }
    }
    Component.onCompleted: turn.enabled = true

    Icon {
        anchors.centerIn: parent
        name: "expand_more"
        size: Math.min(icon.width, icon.height)
        color: icon.color
    }
}
