// One radio row of the grid's mode card.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n
import Orvane.Dashboard

Item {
    id: row
    objectName: "modeRow_" + mode

    property string mode
    property bool checked: false
    // Read through localeName, so a language chosen while it shows re-labels it.
    readonly property string label: L10n.localeName.length >= 0 ? L10n.text(mode) : mode
    signal chosen()

    // A screen reader finds the row by its mode's name and chooses it as a click does.
    Accessible.role: Accessible.RadioButton
    Accessible.name: row.label
    Accessible.checkable: true
    Accessible.checked: row.checked
    Accessible.onPressAction: row.chosen()

    MouseArea {
        anchors.fill: parent
        onClicked: row.chosen()
    }
    RadioButton {
        id: radio
        x: 12 * Dashboard.spacing() / 14
        anchors.verticalCenter: parent.verticalCenter
        checked: row.checked
        Accessible.name: row.label
        onClicked: row.chosen()
    }
    Text {
        textFormat: Text.PlainText
        anchors.left: radio.right
        anchors.leftMargin: Theme.tokens.spaceMd
        anchors.right: parent.right
        anchors.rightMargin: 16 * Dashboard.spacing() / 14
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        elide: Text.ElideRight
        font.family: Theme.bodyMedium.family
        font.pixelSize: Theme.bodyMedium.pixelSize
        font.weight: Font.Medium
        color: Theme.onSurface
    }
}
