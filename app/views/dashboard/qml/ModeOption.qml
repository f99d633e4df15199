// One mode of the mode sheet: icon, name and explanation; selected when it is the current mode.
import QtQuick
import Orvane.Theme
import Orvane.L10n
import Orvane.Controls

Rectangle {
    id: option
    objectName: "ModeOption_" + mode

    property string mode
    property bool selected: false
    property string icon
    property string descriptionKey
    // Read through localeName, so a language chosen while it shows re-labels it.
    readonly property string label: L10n.localeName.length >= 0 ? L10n.text(mode) : mode
    readonly property string description: L10n.localeName.length >= 0 ? L10n.text(descriptionKey) : descriptionKey
    signal picked()

    height: Math.max(64, texts.implicitHeight + Theme.tokens.spaceXxl)
    radius: Theme.tokens.radiusMd
    color: selected ? Theme.withAlpha(Theme.primaryContainer, 0.45) : Theme.withAlpha(Theme.surfaceContainerHighest, 0.35)
    border.width: 1
    border.color: selected ? Theme.withAlpha(Theme.primary, 0.55) : Theme.withAlpha(Theme.outlineVariant, 0.45)

    Icon {
        id: optionIcon
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        name: option.icon
        size: 22
        color: option.selected ? Theme.primary : Theme.onSurfaceVariant
    }
    Column {
        id: texts
        anchors.left: optionIcon.right
        anchors.leftMargin: Theme.tokens.spaceLg
        anchors.right: check.left
        anchors.rightMargin: Theme.tokens.spaceMd
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.tokens.spaceXs
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: option.label
            font.family: Theme.titleSmall.family
            font.pixelSize: Theme.titleSmall.pixelSize
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: option.description
            wrapMode: Text.Wrap
            lineHeight: 1.35
            font: Theme.bodySmall.font
            color: Theme.onSurfaceVariant
        }
    }
    Icon {
        id: check
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        visible: option.selected
        name: "check_circle"
        size: Theme.tokens.iconSizeLg
        color: Theme.primary
    }
    PressArea {
        objectName: "modeOptionArea"
        anchors.fill: parent
        radius: option.radius
        text: option.label
        Accessible.role: Accessible.RadioButton
        Accessible.description: option.description
        Accessible.checkable: true
        Accessible.checked: option.selected
        onClicked: option.picked()
    }
}
