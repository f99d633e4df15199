// One line of text that shows its full text in a tooltip (on long press or hover) only when it
// does not fit.
import QtQuick
import Orvane.Widgets
import Orvane.Controls

Text {
    id: text
    objectName: "TooltipText"
    textFormat: Text.PlainText
    elide: Text.ElideRight
    maximumLineCount: 1
    ToolTip {
        text: text.text
        visible: text.truncated && (area.pressed || area.containsMouse)
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: text.truncated
        hoverEnabled: true
        pressAndHoldInterval: 500
    }
}
