// A choice card of the theme page (a mode or a style preset): icon, 8 pixels, label.
import QtQuick
import Orvane.Theme
import Orvane.Widgets
import Orvane.Controls

CommonCard {
    id: card
    property string iconName: ""
    property string label: ""
    height: Theme.tokens.controlHeightLarge
    Accessible.role: Accessible.RadioButton
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: card.clicked()
    width: choiceRow.implicitWidth + Theme.tokens.spaceXxxl
    // The chosen style stands out in the dark too: there the translucent container of a grey
    // style is hardly apart from the others' (33 against 36), so it takes the primary outline.
    border.width: type === "filled" ? (selected ? 2 : 0) : 1
    border.color: type === "filled" && selected ? Theme.primary : borderColor
    Row {
        id: choiceRow
        x: Theme.tokens.spaceXl
        height: Theme.tokens.controlHeightLarge
        spacing: Theme.tokens.spaceMd
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: card.iconName
            size: Theme.tokens.iconSizeLg * Theme.textScale
        }
        Text {
            objectName: "choiceLabel"
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: card.label
            font: Theme.bodyMedium.font
            color: Theme.onSurface
        }
    }
}
