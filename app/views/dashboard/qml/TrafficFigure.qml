// One total of the traffic card: arrow, value and unit.
import QtQuick
import Orvane.Theme
import Orvane.Dashboard
import Orvane.Controls

Item {
    id: line

    property string arrow
    property double bytes: 0
    property color arrowColor
    readonly property var shown: Dashboard.traffic(bytes)

    height: Measure.bodyMediumHeight
    Icon {
        id: arrowText
        anchors.verticalCenter: parent.verticalCenter
        name: line.arrow
        size: Theme.tokens.iconSizeXs * Theme.textScale
        color: line.arrowColor
    }
    Text {
        objectName: "trafficValue"
        textFormat: Text.PlainText
        anchors.left: arrowText.right
        anchors.leftMargin: Theme.tokens.spaceMd
        anchors.verticalCenter: parent.verticalCenter
        text: line.shown.value
        font: Theme.bodyMedium.font
        color: Theme.onSurface
    }
    Text {
        textFormat: Text.PlainText
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: line.shown.unit
        font: Theme.bodySmall.font
        color: Theme.onSurfaceVariant
    }
}
