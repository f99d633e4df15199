pragma ComponentBehavior: Bound
// The conversation of one ticket: the messages as bubbles (the user's at the right), and while
// the ticket is open the reply row and the close button in the bar. After a confirmed close the
// page leaves with true, so the list loads again.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.Widgets
import Orvane.L10n
import Orvane.CloudKit
import Orvane.CloudTickets

Rectangle {
    id: page
    objectName: "CloudTicketDetailPage"

    property var ticketId: null
    property var subject: null
    readonly property bool writable: !controller.closed && !controller.loading

    color: Theme.surface

    CloudTicketDetailViewModel {
        id: controller
        objectName: "cloudTicketDetailViewModel"
        ticketId: page.ticketId
        subject: page.subject
        onReplySent: reply.text = ""
        // After the list has laid out the new messages.
        onConversationLoaded: toEnd.restart()
        onFinished: result => page.BaseNavigator.pop(result)
        onConfirmationRequested: (title, text) => {
            // No navigator to ask on: the question has no answer.
            if (!page.BaseNavigator.openDialog(confirmDialog, {title: title, message: text},
                                               result => controller.answerConfirmation(result), {dismissible: true}))
                controller.answerConfirmation(null);
        }
    }
    Component.onCompleted: controller.loadDetail()

    Timer {
        id: toEnd
        interval: 0
        onTriggered: if (messages.visible) messages.positionViewAtEnd()
    }

    Component {
        id: confirmDialog
        ConfirmDialog {
            filledConfirm: true
            cancelText: L10n.close
            confirmText: L10n.cloudTicketClose
        }
    }

    CloudAppBar {
        id: bar
        width: parent.width
        title: controller.title
        actions: [
            TextButton {
                objectName: "cloudTicketCloseButton"
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                visible: page.writable
                enabled: !controller.busy
                text: L10n.cloudTicketClose
                onClicked: controller.closeTicket()
            }
        ]
    }

    Item {
        id: body
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: replyRow.visible ? replyRow.top : parent.bottom

        ListView {
            id: messages
            objectName: "cloudTicketMessages"
            anchors.fill: parent
            anchors.leftMargin: Theme.tokens.spaceXl
            anchors.rightMargin: Theme.tokens.spaceXl
            visible: !controller.loading && controller.messages.length > 0
            clip: true
            spacing: Theme.tokens.spaceMdLg
            topMargin: Theme.tokens.spaceMd
            bottomMargin: Theme.tokens.spaceMd
            model: controller.messages
            delegate: Item {
                id: entry
                required property var modelData
                objectName: "cloudTicketMessage"
                width: ListView.view.width
                height: bubble.height
                Rectangle {
                    id: bubble
                    objectName: "cloudTicketBubble"
                    readonly property bool mine: entry.modelData.mine === true
                    anchors.right: mine ? parent.right : undefined
                    anchors.left: mine ? undefined : parent.left
                    width: Math.min(Math.max(messageText.implicitWidth, timeText.implicitWidth) + 24, page.width * 0.78)
                    height: messageText.height + timeText.height + 24
                    radius: Theme.tokens.commonCardRadius
                    color: mine ? Theme.primaryContainer : Theme.surfaceContainerHighest
                    Text {
                        id: messageText
                        objectName: "cloudTicketMessageText"
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        textFormat: Text.PlainText
                        x: 12
                        y: 10
                        width: bubble.width - 24
                        text: entry.modelData.text
                        wrapMode: Text.Wrap
                        font: Theme.bodyMedium.font
                        color: bubble.mine ? Theme.onPrimaryContainer : Theme.onSurface
                    }
                    Text {
                        id: timeText
                        objectName: "cloudTicketMessageTime"
                        textFormat: Text.PlainText
                        x: 12
                        anchors.top: messageText.bottom
                        anchors.topMargin: Theme.tokens.spaceXs
                        text: entry.modelData.time
                        font: Theme.labelSmall.font
                        color: bubble.mine ? Theme.withAlpha(Theme.onPrimaryContainer, 0.7) : Theme.onSurfaceVariant
                    }
                }
            }
        }

        Text {
            objectName: "cloudTicketNoMessages"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            textFormat: Text.PlainText
            anchors.centerIn: parent
            width: parent.width - 48
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            visible: !controller.loading && controller.messages.length === 0
            text: L10n.cloudTicketEmptyHint
            font: Theme.bodyMedium.font
            color: Theme.onSurfaceVariant
        }

        CloudLoadingCard {
            objectName: "cloudTicketLoading"
            anchors.centerIn: parent
            visible: controller.loading
        }
    }

    Rectangle {
        id: replyRow
        objectName: "cloudTicketReplyRow"
        visible: page.writable
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: reply.height + 24
        color: Theme.surface

        TicketTextBox {
            id: reply
            objectName: "cloudTicketReply"
            anchors.left: parent.left
            anchors.leftMargin: Theme.tokens.spaceXl
            anchors.right: send.left
            anchors.rightMargin: Theme.tokens.spaceMd
            anchors.verticalCenter: parent.verticalCenter
            hint: L10n.cloudTicketReplyHint
            minimumLines: 1
            maximumLines: 4
        }
        Rectangle {
            id: send
            objectName: "cloudTicketSend"
            readonly property bool active: !controller.busy
            anchors.right: parent.right
            anchors.rightMargin: Theme.tokens.spaceXl
            anchors.bottom: reply.bottom
            width: 44
            height: 44
            radius: height / 2
            color: active ? Theme.primary : Theme.withAlpha(Theme.onSurface, 0.12)
            CloudIcon {
                anchors.centerIn: parent
                visible: !controller.busy
                width: 22
                height: 22
                name: "send"
                color: Theme.onPrimary
            }
            CircularProgress {
                anchors.centerIn: parent
                visible: controller.busy
                width: 20
                height: 20
                indeterminate: visible
            }
            // Stays enabled while a reply goes out (a press then does nothing), so the keyboard
            // stays on it.
            PressArea {
                anchors.fill: parent
                radius: send.radius
                text: L10n.submit
                cursorShape: send.active ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: if (send.active) controller.reply(reply.text)
            }
        }
    }
}
