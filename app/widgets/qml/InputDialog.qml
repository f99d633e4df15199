// Edits one text in a field of one to five lines. The field's message shows after the first
// edit (or on Submit); Submit (or Return) closes with the untrimmed text when valid; Reset (shown
// while the text differs from the reset value) closes with the reset value unchecked.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n

CommonDialog {
    id: dialog
    objectName: "InputDialog"

    property string value: ""
    property string suffixText: ""
    property string labelText: ""
    property string hintText: ""
    property var resetValue: undefined
    // A function from the text to an error text ("" or null/undefined when valid).
    property var validator: null
    // "onUserInteraction" (default) or "onUnfocus".
    property string validationMode: "onUserInteraction"
    property bool edited: false
    readonly property string errorText: validate(field.text)
    readonly property bool showError: edited && errorText.length > 0

    function validate(text) {
        if (typeof validator !== "function")
            return ""
        const error = validator(text)
        return error ? String(error) : ""
    }
    function submit() {
        edited = true
        if (validate(field.text).length > 0)
            return
        BaseNavigator.pop(field.text)
    }

    Item {
        width: parent ? parent.width : 0
        height: field.height + (dialog.showError ? errorLabel.height + Theme.tokens.spaceXs : 0)
        OutlinedTextArea {
            id: field
            objectName: "field"
            width: parent.width
            // Typing goes here as soon as the dialog opens (the frame takes the keyboard).
            focus: true
            // One to five lines: a long address wraps instead of running out of sight.
            minLines: 1
            maxLines: 5
            label: dialog.labelText
            placeholderText: dialog.hintText
            // Without a label the field is named by its hint, else by the dialog's title.
            accessibleName: dialog.labelText.length > 0 ? dialog.labelText
                            : dialog.hintText.length > 0 ? dialog.hintText : dialog.title
            suffixText: dialog.suffixText
            text: dialog.value
            inputMethodHints: Qt.ImhUrlCharactersOnly
            onTextEdited: if (dialog.validationMode === "onUserInteraction") dialog.edited = true
            onActiveFocusChanged: if (!activeFocus && dialog.validationMode === "onUnfocus") dialog.edited = true
            onAccepted: dialog.submit()
        }
        Text {
            id: errorLabel
            objectName: "errorText"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            textFormat: Text.PlainText
            anchors.top: field.bottom
            anchors.topMargin: Theme.tokens.spaceXs
            x: Theme.tokens.spaceXl
            width: parent.width - Theme.tokens.spaceXxxl
            visible: dialog.showError
            text: dialog.errorText
            wrapMode: Text.Wrap
            font: Theme.bodySmall.font
            color: Theme.error
        }
    }

    actions: [
        TextButton {
            objectName: "resetButton"
            // Decided when the dialog is built: the starting text against the reset value.
            visible: dialog.resetValue !== undefined && dialog.resetValue !== null && dialog.value !== String(dialog.resetValue)
            text: L10n.reset
            onClicked: dialog.BaseNavigator.pop(String(dialog.resetValue))
        },
        TextButton {
            objectName: "submitButton"
            text: L10n.submit
            onClicked: dialog.submit()
        }
    ]
}
