// A question with Cancel and Confirm under the default "tip" title: closes with false or true
// (dismissed: no value).
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n

CommonDialog {
    id: dialog
    objectName: "ConfirmDialog"
    property string message: ""
    title: L10n.tip
    Text {
        objectName: "messageText"
        textFormat: Text.PlainText
        width: parent ? parent.width : 0
        text: dialog.message
        wrapMode: Text.Wrap
        font: Theme.bodyMedium.font
        color: Theme.onSurfaceVariant
    }
    actions: [
        TextButton { objectName: "cancelButton"; text: L10n.cancel; onClicked: dialog.BaseNavigator.pop(false) },
        TextButton { objectName: "confirmButton"; text: L10n.confirm; onClicked: dialog.BaseNavigator.pop(true) }
    ]
}
