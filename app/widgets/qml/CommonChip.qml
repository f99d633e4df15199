// A chip: "action" runs `clicked`; "delete" shows a delete mark that emits `deleted`.
import QtQuick
import QtQuick.Templates as T
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls

T.Button {
    id: chip
    objectName: "CommonChip"
    property string type: "action"
    property string iconGlyph: ""
    signal deleted()

    leftPadding: 8
    rightPadding: 8
    implicitHeight: 32
    implicitWidth: leftPadding + rightPadding + row.implicitWidth
    hoverEnabled: true

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        x: chip.leftPadding
        spacing: 4
        Text { textFormat: Text.PlainText; visible: chip.iconGlyph.length > 0; text: chip.iconGlyph; font.pixelSize: 16; color: Theme.primary; anchors.verticalCenter: parent.verticalCenter }
        Text {
            objectName: "label"
            textFormat: Text.PlainText
            leftPadding: 4
            rightPadding: 4
            text: chip.text
            font: Theme.labelLarge.font
            color: Theme.onSurfaceVariant
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "deleteMark"
            textFormat: Text.PlainText
            visible: chip.type === "delete"
            text: "\u2715"
            font.pixelSize: 14
            color: Theme.onSurfaceVariant
            anchors.verticalCenter: parent.verticalCenter
            MouseArea { anchors.fill: parent; anchors.margins: -6; onClicked: chip.deleted() }
        }
    }
    background: Rectangle {
        radius: 8
        color: "transparent"
        border.width: 1
        border.color: Theme.outlineVariant
        StateLayer { anchors.fill: parent; tint: Theme.onSurfaceVariant; hovered: chip.hovered; pressed: chip.down }
    }
}
