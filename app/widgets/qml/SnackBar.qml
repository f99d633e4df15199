// The floating snack bar of a page: show(text) puts the message at the bottom for 1.5 s. On a view
// of at least 600 it is 300 wide at the bottom left, else it spans the view less 16 each side.
// Anchor it into the page (it sizes itself against its parent).
import QtQuick
import Orvane.Theme
import Orvane.Widgets

Rectangle {
    id: bar
    objectName: "snackBar"
    property alias text: snackText.text
    // Shown as long as the owner says so too (a notice timed elsewhere).
    property bool held: false

    function show(message) {
        bar.text = message
        clock.start()
    }

    visible: clock.running || held
    x: 16
    y: parent ? parent.height - height - 16 : 0
    width: parent ? (parent.width >= 600 ? 300 : parent.width - 32) : 300
    height: snackText.implicitHeight + 28
    radius: 4
    color: Theme.tokens.snackBarBackground

    Text {
        id: snackText
        textFormat: Text.PlainText
        x: 16
        width: parent.width - 32
        anchors.verticalCenter: parent.verticalCenter
        wrapMode: Text.Wrap
        font: Theme.bodyMedium.font
        color: Theme.onInverseSurface
    }
    SnackBarClock { id: clock }
}
