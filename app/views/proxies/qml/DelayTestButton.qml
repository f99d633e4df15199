// The floating latency-test button of the tab layout: it shrinks and fades away while its test
// runs (a press meanwhile does nothing) and comes back when the test has finished.
import QtQuick
import Orvane.Widgets
import Orvane.L10n

CommonFloatingActionButton {
    id: button
    objectName: "DelayTestButton"

    // Starts the test; returns the group tested, or "" when nothing was started.
    property var testAction: null
    property string running: ""
    property real value: 0

    iconName: "network_ping"
    label: L10n.delayTest
    scale: 1 - value
    opacity: 1 - value
    visible: opacity > 0

    function finished(name) {
        if (name !== button.running)
            return
        button.running = ""
        hide.stop()
        show.start()
    }

    onClicked: {
        if (hide.running || show.running || button.running.length > 0 || !button.testAction)
            return
        const started = button.testAction()
        if (started.length === 0)
            return
        button.running = started
        hide.start()
    }

    NumberAnimation { id: hide; target: button; property: "value"; to: 1; duration: 400; easing.type: Easing.InOutBack }
    NumberAnimation { id: show; target: button; property: "value"; to: 0; duration: 400; easing.type: Easing.InOutBack }
}
