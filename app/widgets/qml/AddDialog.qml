// Edits a value, or a key and a value, for the list-editing pages, in fields of one to three
// lines. Each field's own validator speaks first, then the empty check ("Key cannot be empty",
// "Value cannot be empty"); messages show after the first edit or on Confirm. Confirm closes
// with the value text, or with {key, value} when there is a key field.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n

CommonDialog {
    id: dialog
    objectName: "AddDialog"

    property bool hasKey: false
    property string keyLabel: L10n.key
    property string keyValue: ""
    property var keyValidator: null
    property string valueLabel: L10n.value
    property string valueValue: ""
    property var valueValidator: null
    property bool keyEdited: false
    property bool valueEdited: false

    readonly property string keyError: fieldError(keyField.text, keyValidator, L10n.key)
    readonly property string valueError: fieldError(valueField.text, valueValidator, L10n.value)

    function fieldError(text, validator, kindLabel) {
        const own = typeof validator === "function" ? validator(text) : ""
        return WidgetRules.addFieldError(text, own ? String(own) : "", kindLabel)
    }
    function confirm() {
        keyEdited = true
        valueEdited = true
        if ((hasKey && keyError.length > 0) || valueError.length > 0)
            return
        BaseNavigator.pop(hasKey ? { key: keyField.text, value: valueField.text } : valueField.text)
    }

    Column {
        width: parent ? parent.width : 0
        // The fields keep the room for their floating labels themselves.
        spacing: Theme.tokens.spaceMd
        Column {
            width: parent.width
            visible: dialog.hasKey
            spacing: Theme.tokens.spaceXs
            OutlinedTextArea {
                id: keyField
                objectName: "keyField"
                width: parent.width
                maxLines: 3
                label: dialog.keyLabel
                text: dialog.keyValue
                onTextEdited: dialog.keyEdited = true
            }
            Text {
                objectName: "keyError"
                textFormat: Text.PlainText
                x: Theme.tokens.spaceXl
                width: parent.width - Theme.tokens.spaceXxxl
                visible: dialog.keyEdited && dialog.keyError.length > 0
                text: dialog.keyError
                wrapMode: Text.Wrap
                font: Theme.bodySmall.font
                color: Theme.error
            }
        }
        Column {
            width: parent.width
            spacing: Theme.tokens.spaceXs
            OutlinedTextArea {
                id: valueField
                objectName: "valueField"
                width: parent.width
                maxLines: 3
                label: dialog.valueLabel
                text: dialog.valueValue
                onTextEdited: dialog.valueEdited = true
                onAccepted: dialog.confirm()
            }
            Text {
                objectName: "valueError"
                textFormat: Text.PlainText
                x: Theme.tokens.spaceXl
                width: parent.width - Theme.tokens.spaceXxxl
                visible: dialog.valueEdited && dialog.valueError.length > 0
                text: dialog.valueError
                wrapMode: Text.Wrap
                font: Theme.bodySmall.font
                color: Theme.error
            }
        }
    }

    actions: [
        TextButton {
            objectName: "confirmButton"
            text: L10n.confirm
            onClicked: dialog.confirm()
        }
    ]
}
