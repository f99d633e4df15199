// A card's latency: the test button when never tested, a spinner while testing, else the
// measured milliseconds (or "Timeout"), green below 600 ms and amber from there, red on failure.
// Pressing it (pointer or keyboard) tests the proxy again.
import QtQuick
import Orvane.Proxies
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n

Item {
    id: label
    objectName: "DelayLabel"

    property var screen: null
    property ProxyCardFields card: null
    property bool alignRight: false
    readonly property string tone: card ? card.delayTone : "none"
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
    }
    // Made while a test runs only: every card on the page has a label, and hardly any a test.
    Loader {
        active: label.tone === "testing"
        x: label.alignRight ? parent.width - width : 0
        width: label.line
        height: label.line
        sourceComponent: CircularProgress {
            objectName: "delaySpinner"
            strokeWidth: 2
            indeterminate: true
        }
    }
    Text {
        id: valueText
        objectName: "delayText"
        textFormat: Text.PlainText
        visible: label.tone !== "none" && label.tone !== "testing"
        width: parent.width
        height: label.line
        text: label.card ? label.card.delayText : ""
        font: Theme.labelSmall.font
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: label.alignRight ? Text.AlignRight : Text.AlignLeft
        color: label.tone === "failed" ? Theme.error : label.tone === "slow" ? Theme.tokens.delaySlow : Theme.tokens.delayGood
    }
    // Over the bolt, the spinner or the figure, a little larger than what it covers, so its ring
    // rounds them without hiding them. It stays while a test runs (a press then does nothing), so
    // the keyboard stays on it to hear the result.
    PressArea {
        objectName: "delayTestArea"
        readonly property real shownWidth: label.tone === "none" || label.tone === "testing"
                                           ? label.line : Math.min(label.width, valueText.implicitWidth)
        x: (label.alignRight ? label.width - shownWidth : 0) - Theme.tokens.spaceXs
        y: -Theme.tokens.spaceXs
        width: shownWidth + 2 * Theme.tokens.spaceXs
        height: label.line + 2 * Theme.tokens.spaceXs
        radius: Theme.tokens.radiusXs
        // Named apart from the group's test button: this one tests its card alone.
        text: L10n.delay
        Accessible.description: label.tone === "none" ? "" : valueText.text
        onClicked: if (label.tone !== "testing") label.test()
    }
}
