// Picks one value among options: one radio row per option; choosing a row closes the dialog
// with its value. No action buttons. Opens scrolled to the current option.
import QtQuick
import Orvane.Widgets
import Orvane.Theme

CommonDialog {
    id: dialog
    objectName: "OptionsDialog"

    property var options: []
    property var value: undefined
    // The text of an option (default: its string form).
    property var textOf: null

    function optionText(option) {
        const text = dialog.textOf
        return typeof text === "function" ? String(text(option)) : String(option)
    }

    contentLeftPadding: Theme.tokens.spaceMd
    contentRightPadding: Theme.tokens.spaceMd
    contentTopPadding: Theme.tokens.spaceXl
    contentBottomPadding: Theme.tokens.spaceXl

    Repeater {
        // Everything a row shows is in its model entry.
        model: dialog.options.map(option => ({ option: option, text: dialog.optionText(option),
                                               checked: option === dialog.value }))
        delegate: ListItem {
            id: row
            required property var modelData
            required property int index
            objectName: "option" + index
            width: parent ? parent.width : 0
            title: modelData.text
            leftPadding: Theme.tokens.spaceLg
            rightPadding: Theme.tokens.spaceXl
            horizontalTitleGap: Theme.tokens.spaceMd
            delegateKind: "radio"
            radioChecked: modelData.checked
            onTapped: row.BaseNavigator.pop(row.modelData.option)
            // A long list opens at the chosen option, once the rows have their places.
            Component.onCompleted: if (modelData.checked) Qt.callLater(dialog.reveal, row)
        }
    }
}
