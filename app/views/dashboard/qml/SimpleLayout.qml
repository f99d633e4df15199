// The simple layout: the large start button, the mode and line cards, the address and speed.
import QtQuick
import Orvane.Dashboard
import Orvane.Theme

Column {
    id: layout
    objectName: "simpleLayout"

    Item { width: 1; height: Theme.tokens.spaceXxl }
    StartButton {
        anchors.horizontalCenter: parent.horizontalCenter
        simpleStyle: true
    }
    Item { width: 1; height: Theme.tokens.spaceXl }
    Row {
        width: layout.width
        spacing: Theme.tokens.spaceLg
        OutboundModeV2 { width: (layout.width - Theme.tokens.spaceLg) / 2 }
        LineSelectCard { width: (layout.width - Theme.tokens.spaceLg) / 2 }
    }
    Item { width: 1; height: Theme.tokens.spaceLg }
    Row {
        width: layout.width
        spacing: Theme.tokens.spaceLg
        NetworkDetection { width: (layout.width - Theme.tokens.spaceLg) / 2 }
        NetworkSpeed { width: (layout.width - Theme.tokens.spaceLg) / 2; compact: true }
    }
}
