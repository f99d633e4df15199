// A small plain card with an icon and a label (body-medium), 12 padding.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls

CommonCard {
    id: card
    objectName: "SettingInfoCard"
    property string label: ""
    // One option of a set: a screen reader reads it as a choice, chosen while selected.
    accessibleName: label
    Accessible.role: Accessible.RadioButton
    Accessible.checkable: true
    Accessible.checked: card.selected
    property string icon: ""
    implicitWidth: row.implicitWidth + Theme.tokens.spaceXxl
    Row {
        id: row
        x: Theme.tokens.spaceLg
        topPadding: Theme.tokens.spaceLg
        bottomPadding: Theme.tokens.spaceLg
        spacing: Theme.tokens.spaceMd
        Icon { visible: card.icon !== ""; anchors.verticalCenter: parent.verticalCenter; name: card.icon; size: Theme.tokens.iconSizeMd * Theme.textScale; color: card.contentColor }
        Text { textFormat: Text.PlainText; text: card.label; font: Theme.bodyMedium.font; color: card.contentColor }
    }
}
