// A Material 3 text field with a floating label; `filled` chooses the filled look (container
// and bottom indicator) over the outlined one.
import QtQuick
import QtQuick.Templates as T
import Orvane.Theme

T.TextField {
    id: control
    // A screen reader names the field by its label, or by its hint when it has none.
    Accessible.name: control.label.length > 0 ? control.label : control.placeholderText

    property string label: ""
    property bool filled: false
    readonly property bool floating: activeFocus || text.length > 0 || preeditText.length > 0

    implicitWidth: Math.max(Theme.tokens.controlMinWidth, implicitBackgroundWidth + leftInset + rightInset)
    // The frame is 56 high; the room for the floating label comes on top of it.
    implicitHeight: Theme.tokens.controlHeightLarge + topInset
    topInset: background ? (background as TextFieldFrame).labelRoom : 0
    leftPadding: Theme.tokens.spaceXl
    rightPadding: Theme.tokens.spaceXl
    topPadding: topInset + (filled && label.length > 0 ? Theme.tokens.spaceXxl : Theme.tokens.spaceXl)
    bottomPadding: filled && label.length > 0 ? Theme.tokens.spaceMd : Theme.tokens.spaceXl
    font: Theme.bodyLarge.font
    color: enabled ? Theme.onSurface : Theme.withAlpha(Theme.onSurface, 0.38)
    selectionColor: Theme.tokens.selection
    selectedTextColor: Theme.onSurface
    // The hint shows only while the label floats out of its way.
    placeholderTextColor: floating || label.length === 0 ? Theme.tokens.inputHint.color : "transparent"
    verticalAlignment: TextInput.AlignVCenter
    // A control character the user pastes (a tab, a line break) would be stored without showing:
    // it never stays in the text. Removing it changes the text again, which takes the next one.
    // Connected apart, so a field's own onTextChanged does not replace it.
    Connections {
        target: control
        function onTextChanged() {
            if (!control.activeFocus)
                return
            const stray = control.text.search(/[\x00-\x1f\x7f]/)
            if (stray >= 0)
                control.remove(stray, stray + 1)
        }
    }

    // The template only holds the hint's text and colour; the field draws it.
    Text {
        objectName: "placeholder"
        textFormat: Text.PlainText
        x: control.leftPadding
        y: control.topPadding
        width: control.width - control.leftPadding - control.rightPadding
        height: control.height - control.topPadding - control.bottomPadding
        visible: control.length === 0 && control.preeditText.length === 0 && control.placeholderText.length > 0
        text: control.placeholderText
        font: control.font
        color: control.placeholderTextColor
        verticalAlignment: control.verticalAlignment
        elide: Text.ElideRight
    }

    background: TextFieldFrame {
        filled: control.filled
        focused: control.activeFocus
        hovered: control.hovered
        floating: control.floating
        label: control.label
        labelX: control.leftPadding
    }
}
