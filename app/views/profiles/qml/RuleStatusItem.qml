// A global rule with the switch that keeps it on or off for one profile; tapping the card flips it.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.Widgets

CommonCard {
    id: card
    objectName: "RuleStatusItem"

    required property var rule
    property bool value: true
    signal switched(bool value)

    type: "filled"
    radius: Theme.tokens.radiusLgPlus
    onClicked: card.switched(!card.value)

    Item {
        width: parent.width
        height: Math.max(Theme.tokens.controlHeightLarge, line.implicitHeight + Theme.tokens.spaceXxl)
        Text {
            id: line
            objectName: "ruleText"
            textFormat: Text.PlainText
            anchors.left: parent.left
            anchors.leftMargin: Theme.tokens.spaceXl
            anchors.right: toggle.left
            anchors.rightMargin: Theme.tokens.spaceLg
            anchors.verticalCenter: parent.verticalCenter
            text: card.rule.value
            wrapMode: Text.WrapAnywhere
            font.family: "JetBrains Mono"
            font.pixelSize: Theme.bodyMedium.font.pixelSize
            color: Theme.onSurface
        }
        Switch {
            id: toggle
            objectName: "ruleSwitch"
            anchors.right: parent.right
            anchors.rightMargin: Theme.tokens.spaceXl
            anchors.verticalCenter: parent.verticalCenter
            checked: card.value
            onToggled: card.switched(checked)
        }
    }
}
