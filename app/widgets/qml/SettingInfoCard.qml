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
    implicitWidth: row.implicitWidth + 24
    Row {
        id: row
        x: 12
        topPadding: 12
        bottomPadding: 12
        spacing: 8
        Icon { visible: card.icon !== ""; anchors.verticalCenter: parent.verticalCenter; name: card.icon; size: 18 * Theme.textScale; color: card.contentColor }
        Text { textFormat: Text.PlainText; text: card.label; font: Theme.bodyMedium.font; color: card.contentColor }
    }
}
