// The one yes/no question of the application: a title (the default "tip"), the message, Cancel
// (left out when the caller does not allow it or gives no text) and Confirm; closes with false
// or true (dismissed: no value). The cloud screens ask with a filled confirm button, their look.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n

CommonDialog {
    id: dialog
    objectName: "ConfirmDialog"

    property string message: ""
    property string confirmText: L10n.confirm
    property string cancelText: L10n.cancel
    property bool cancelable: true
    property bool filledConfirm: false

    title: L10n.tip

    Text {
        objectName: "messageText"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        textFormat: Text.PlainText
        width: parent ? parent.width : implicitWidth
        text: dialog.message
        wrapMode: Text.Wrap
        font: Theme.bodyMedium.font
        color: Theme.onSurfaceVariant
    }
    actions: [
        TextButton {
            objectName: "cancelButton"
            visible: dialog.cancelable && dialog.cancelText.length > 0
            text: dialog.cancelText
            onClicked: dialog.BaseNavigator.pop(false)
        },
        // One button in either look, so a question keeps one confirm control to find.
        ButtonBase {
            objectName: "confirmButton"
            compact: dialog.filledConfirm && CompactButtons.filled
            leftPadding: dialog.filledConfirm ? (compact ? 8 : 24) : 12
            rightPadding: leftPadding
            containerColor: dialog.filledConfirm ? Theme.tokens.filledButtonBackground : "transparent"
            contentColor: dialog.filledConfirm ? Theme.tokens.filledButtonForeground : Theme.tokens.textButtonForeground
            text: dialog.confirmText
            onClicked: dialog.BaseNavigator.pop(true)
        }
    ]
}
