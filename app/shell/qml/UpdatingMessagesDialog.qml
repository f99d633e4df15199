// The results of updates that failed: one row per message (the label above, the message below),
// in a list at most 200 pixels high; confirm closes with true.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.Widgets

CommonDialog {
    id: dialog
    objectName: "UpdatingMessagesDialog"

    property string confirmText
    property var messages: []

    ListView {
        objectName: "messageList"
        width: parent ? parent.width : implicitWidth
        height: Math.min(contentHeight, 200)
        clip: true
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        model: dialog.messages
        delegate: Column {
            id: entry
            required property var modelData
            objectName: "updatingMessage"
            width: ListView.view.width
            topPadding: Theme.tokens.spaceMd
            bottomPadding: Theme.tokens.spaceMd
            spacing: Theme.tokens.spaceXxs
            Text {
                objectName: "label"
                textFormat: Text.PlainText
                width: entry.width
                text: entry.modelData.label
                color: Theme.onSurface
                font: Theme.bodyLarge.font
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "message"
                textFormat: Text.PlainText
                width: entry.width
                text: entry.modelData.message
                color: Theme.onSurfaceVariant
                font: Theme.bodyMedium.font
                wrapMode: Text.Wrap
            }
        }
    }

    actions: [
        TextButton {
            objectName: "confirmButton"
            text: dialog.confirmText
            onClicked: BaseNavigator.pop(true)
        }
    ]
}
