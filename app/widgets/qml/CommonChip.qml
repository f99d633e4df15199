// A chip: "action" runs `clicked`; "delete" shows a delete mark that emits `deleted`.
import QtQuick
import Orvane.L10n
import QtQuick.Templates as T
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls

T.Button {
    id: chip
    objectName: "CommonChip"
    property string type: "action"
    property string iconName: ""
    signal deleted()

    leftPadding: Theme.tokens.spaceMd
    rightPadding: Theme.tokens.spaceMd
    implicitHeight: Theme.tokens.controlHeightCompact
    implicitWidth: leftPadding + rightPadding + row.implicitWidth
    hoverEnabled: true

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        x: chip.leftPadding
        spacing: Theme.tokens.spaceXs
        Icon { visible: chip.iconName !== ""; name: chip.iconName; size: Theme.tokens.iconSizeSm * Theme.textScale; color: Theme.primary; anchors.verticalCenter: parent.verticalCenter }
        Text {
            objectName: "label"
            textFormat: Text.PlainText
            leftPadding: Theme.tokens.spaceXs
            rightPadding: Theme.tokens.spaceXs
            text: chip.text
            font: Theme.labelLarge.font
            color: Theme.onSurfaceVariant
            anchors.verticalCenter: parent.verticalCenter
        }
        Icon {
            objectName: "deleteMark"
            visible: chip.type === "delete"
            name: "close"
            size: Theme.tokens.iconSizeXs * Theme.textScale
            anchors.verticalCenter: parent.verticalCenter
            PressArea {
                anchors.fill: parent
                anchors.margins: -Theme.tokens.spaceSm
                radius: Theme.tokens.radiusXs
                text: L10n.delete_
                Accessible.description: chip.text
                onClicked: chip.deleted()
            }
        }
    }
    background: Rectangle {
        radius: Theme.tokens.radiusSm
        color: "transparent"
        border.width: 1
        border.color: Theme.outlineVariant
        StateLayer { anchors.fill: parent; tint: Theme.onSurfaceVariant; hovered: chip.hovered; pressed: chip.down }
    }
}
