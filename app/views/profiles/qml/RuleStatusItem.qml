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
    radius: 18
    onClicked: card.switched(!card.value)

    Item {
        width: parent.width
        height: Math.max(56, line.implicitHeight + 24)
        Text {
            id: line
            objectName: "ruleText"
            textFormat: Text.PlainText
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: toggle.left
            anchors.rightMargin: 12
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
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            checked: card.value
            onToggled: card.switched(checked)
        }
    }
}
