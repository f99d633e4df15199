// The core-status chip of the app bar: connected, connecting or disconnected; a press asks to
// restart the core.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n

Item {
    id: chip
    objectName: "CoreStatusChip"

    property string status: "connecting"
    property bool shown: false
    signal pressed()

    visible: shown
    implicitWidth: shown ? content.implicitWidth : 0
    implicitHeight: shown ? Theme.tokens.controlHeightSmall : 0
    opacity: shown ? 1 : 0
    scale: shown ? 1 : 0.8
    transformOrigin: Item.Right
    Behavior on opacity { NumberAnimation { duration: 200 } }
    Behavior on scale { NumberAnimation { duration: 200 } }

    HoverHandler { id: hover }
    ToolTip {
        objectName: "coreStatusTip"
        // Below the chip: above it the tip would lie over the window's title-bar buttons.
        y: chip.height + 4
        visible: chip.shown && hover.hovered
        text: chip.status === "connecting" ? L10n.connecting : L10n.coreStatus
    }

    Item {
        id: content
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: chip.status === "disconnected" ? restart.implicitWidth : 40
        implicitHeight: Theme.tokens.controlHeightSmall
        width: implicitWidth
        height: implicitHeight

        IconButton {
            objectName: "coreConnected"
            text: L10n.connected
            anchors.centerIn: parent
            visible: chip.status === "connected"
            iconName: "check"
            iconColor: Theme.tokens.coreConnectedIcon
            Rectangle {
                z: -1
                anchors.centerIn: parent
                width: 30
                height: 30
                radius: width / 2
                color: Theme.tokens.coreConnectedContainer
            }
            onClicked: chip.pressed()
        }
        Item {
            objectName: "coreConnecting"
            anchors.fill: parent
            visible: chip.status === "connecting"
            CircularProgress {
                anchors.centerIn: parent
                width: Theme.tokens.iconSizeLg
                height: Theme.tokens.iconSizeLg
                strokeWidth: 2.5
                indeterminate: true
            }
            PressArea {
                anchors.fill: parent
                radius: width / 2
                text: L10n.connecting
                onClicked: chip.pressed()
            }
        }
        FilledButton {
            id: restart
            objectName: "coreDisconnected"
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.status === "disconnected"
            containerColor: Theme.error
            contentColor: Theme.onError
            iconName: "restart_alt"
            text: L10n.disconnected
            onClicked: chip.pressed()
        }
    }
}
