// A card's latency: the test button when never tested, a spinner while testing, else the
// measured milliseconds (or "Timeout"), green below 600 ms and amber from there, red on failure.
// Tapping it tests the proxy again.
import QtQuick
import Orvane.Proxies
import Orvane.Theme
import Orvane.Controls

Item {
    id: label
    objectName: "DelayLabel"

    property var screen: null
    property ProxyCardFields card: null
    // Whether the label shows: a hidden one reads nothing of its card.
    property bool shown: true
    property bool alignRight: false
    readonly property string tone: shown && card ? card.delayTone : "none"
    readonly property real line: Measure.labelSmallHeight

    implicitWidth: tone === "none" || tone === "testing" ? line : valueText.implicitWidth
    implicitHeight: line
    height: line

    function test() {
        if (label.screen && label.card)
            label.screen.testProxy(label.card.groupName, label.card.name)
    }

    Icon {
        id: bolt
        objectName: "delayTestButton"
        visible: label.tone === "none"
        x: label.alignRight ? parent.width - width : 0
        name: "bolt"
        size: label.line
        color: Theme.primary
        MouseArea {
            anchors.fill: parent
            anchors.margins: -Theme.tokens.spaceSm
            cursorShape: Qt.PointingHandCursor
            onClicked: label.test()
        }
    }
    CircularProgress {
        objectName: "delaySpinner"
        visible: label.tone === "testing"
        x: label.alignRight ? parent.width - width : 0
        width: label.line
        height: label.line
        strokeWidth: 2
        indeterminate: true
    }
    Text {
        id: valueText
        objectName: "delayText"
        textFormat: Text.PlainText
        visible: label.tone !== "none" && label.tone !== "testing"
        width: parent.width
        height: label.line
        text: label.shown && label.card ? label.card.delayText : ""
        font: Theme.labelSmall.font
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: label.alignRight ? Text.AlignRight : Text.AlignLeft
        color: label.tone === "failed" ? Theme.error : label.tone === "slow" ? Theme.tokens.delaySlow : Theme.tokens.delayGood
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: label.test()
        }
    }
}
