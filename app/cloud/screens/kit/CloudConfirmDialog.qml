// A yes/no question of a cloud screen: the text, a text button that answers false and a filled
// button that answers true. Tapping the barrier closes it without an answer.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.Widgets

CommonDialog {
    id: dialog
    objectName: "CloudConfirmDialog"

    property string text: ""
    property string cancelText: ""
    property string confirmText: ""

    Text {
        objectName: "cloudConfirmText"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        textFormat: Text.PlainText
        width: parent.width
        text: dialog.text
        wrapMode: Text.Wrap
        color: Theme.onSurfaceVariant
        font: Theme.bodyMedium.font
    }
    actions: [
        TextButton {
            objectName: "cloudConfirmCancel"
            text: dialog.cancelText
            onClicked: dialog.BaseNavigator.pop(false)
        },
        FilledButton {
            objectName: "cloudConfirmAccept"
            text: dialog.confirmText
            onClicked: dialog.BaseNavigator.pop(true)
        }
    ]
}
