// The announcement dialog: its title, its content in a scroll view, and one button.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls

CommonDialog {
    id: dialog
    objectName: "AnnouncementDialog"

    property string content
    property string button

    Text {
        textFormat: Text.PlainText
        width: parent.width
        text: dialog.content
        wrapMode: Text.Wrap
        font: Theme.bodyMedium.font
        color: Theme.onSurfaceVariant
    }
    actions: [
        TextButton {
            objectName: "announcementButton"
            text: dialog.button
            onClicked: dialog.BaseNavigator.pop(true)
        }
    ]
}
