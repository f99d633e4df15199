// A small plain card with a text (body-medium), 12 padding.
import QtQuick
import Orvane.Widgets
import Orvane.Theme

CommonCard {
    id: card
    objectName: "SettingTextCard"
    property string label: ""
    // One option of a set: a screen reader reads it as a choice, chosen while selected.
    accessibleName: label
    Accessible.role: Accessible.RadioButton
    Accessible.checkable: true
    Accessible.checked: card.selected
    implicitWidth: label.length > 0 ? labelText.implicitWidth + Theme.tokens.spaceXxl : 48
    Text {
        id: labelText
        textFormat: Text.PlainText
        x: Theme.tokens.spaceLg
        topPadding: Theme.tokens.spaceLg
        bottomPadding: Theme.tokens.spaceLg
        text: card.label
        font: Theme.bodyMedium.font
        color: card.contentColor
    }
}
