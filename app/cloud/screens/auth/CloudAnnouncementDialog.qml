// The operator's announcement: its title and text, and one button that opens the website (the
// dialog closes once the site has opened). A tap outside closes it.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.Widgets
import Orvane.CloudAuth

CommonDialog {
    id: dialog
    objectName: "CloudAnnouncementDialog"

    property CloudLoginViewModel controller: null

    title: controller ? controller.announcementTitle : ""
    Text {
        objectName: "announcementContent"
        textFormat: Text.PlainText
        width: parent.width
        text: dialog.controller ? dialog.controller.announcementContent : ""
        wrapMode: Text.Wrap
        color: Theme.onSurfaceVariant
        font: Theme.bodyMedium.font
    }
    actions: [
        TextButton {
            objectName: "announcementButton"
            text: dialog.controller ? dialog.controller.announcementButton : ""
            onClicked: dialog.controller.openAnnouncementLink()
        }
    ]
    Connections {
        target: dialog.controller
        function onAnnouncementLinkOpened() {
            dialog.BaseNavigator.pop(undefined);
        }
    }
}
