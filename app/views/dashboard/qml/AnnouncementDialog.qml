// The announcement dialog: its title, its content in a scroll view, and one button.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls

CommonDialog {
    id: dialog
    objectName: "AnnouncementDialog"

    // Not "content": that is the frame's default property, which holds the text item below.
    property string body
    property string button

    Text {
        objectName: "announcementBody"
        textFormat: Text.PlainText
        width: parent.width
        text: dialog.body
        Accessible.role: Accessible.StaticText
        Accessible.name: text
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
