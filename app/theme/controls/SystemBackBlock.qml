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

    Connections {
        id: firstFrame
        target: block.Window.window
        enabled: target !== null
        function onFrameSwapped() {
            firstFrame.enabled = false
            BackBlock.backBlock()
        }
    }

    Component.onDestruction: BackBlock.unBackBlock()
}
