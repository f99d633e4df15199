// The message dialog of code without a screen: a title, a message, confirm and (when the caller
// allows it) cancel; closes with true or false.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.Widgets

CommonDialog {
    id: dialog
    objectName: "MessageDialog"

    property string message
    property string confirmText
    property string cancelText
    property bool cancelable: true

    Text {
        objectName: "messageText"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        textFormat: Text.PlainText
        width: parent ? parent.width : implicitWidth
        text: dialog.message
        color: Theme.onSurfaceVariant
        font: Theme.bodyMedium.font
        wrapMode: Text.Wrap
    }

    actions: [
        TextButton {
            visible: dialog.cancelable && dialog.cancelText.length > 0
            text: dialog.cancelText
            onClicked: BaseNavigator.pop(false)
        },
        TextButton {
            objectName: "confirmButton"
            text: dialog.confirmText
            onClicked: BaseNavigator.pop(true)
        }
    ]
}
