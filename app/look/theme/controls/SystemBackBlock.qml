// Sets the application-wide back-block flag after the first frame that shows it and clears it
// after it is removed (a single flag: removing any block clears it).
import QtQuick
import Orvane.Controls

Item {
    id: block
    objectName: "SystemBackBlock"

    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }

    // Set once the component is on screen (the next turn of the event loop, after its first
    // frame was scheduled), never during its creation.
    Timer {
        interval: 0
        running: true
        onTriggered: BackBlock.backBlock()
    }

    Component.onDestruction: BackBlock.unBackBlock()
}
