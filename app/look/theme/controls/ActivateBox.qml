// Shows its content and swallows all pointer input to it while not active.
import QtQuick

Item {
    id: box
    objectName: "ActivateBox"

    default property alias content: holder.data
    property bool active: true

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }

    MouseArea {
        objectName: "inputBlocker"
        anchors.fill: parent
        z: 1
        visible: !box.active
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        preventStealing: true
        onWheel: wheel => wheel.accepted = true
    }
}
