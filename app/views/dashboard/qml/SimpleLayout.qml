// The simple layout: the large start button, the mode and line cards, the address and speed.
import QtQuick
import Orvane.Dashboard

Column {
    id: layout
    objectName: "simpleLayout"

    Item { width: 1; height: 24 }
    StartButton {
        anchors.horizontalCenter: parent.horizontalCenter
        simpleStyle: true
    }
    Item { width: 1; height: 16 }
    Row {
        width: layout.width
        spacing: 12
        OutboundModeV2 { width: (layout.width - 12) / 2 }
        LineSelectCard { width: (layout.width - 12) / 2 }
    }
    Item { width: 1; height: 12 }
    Row {
        width: layout.width
        spacing: 12
        NetworkDetection { width: (layout.width - 12) / 2 }
        NetworkSpeed { width: (layout.width - 12) / 2; compact: true }
    }
}
