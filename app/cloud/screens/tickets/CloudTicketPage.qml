pragma ComponentBehavior: Bound
// The support ticket list: one card per ticket (subject, level and state, last change), a pull
// to load again, the empty state, and the button that opens the creation sheet. A ticket closed
// in its conversation, or a new one, brings a fresh load.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.Widgets
import Orvane.L10n
import Orvane.CloudKit
import Orvane.CloudTickets

Rectangle {
    id: page
    objectName: "CloudTicketPage"

    // Given by the row that opens the page; the page keeps its own title.
    property string title: ""

    color: Theme.surface

    function openTicket(ticket) {
        if (ticket.id === null || ticket.id === undefined)
            return;
        page.BaseNavigator.push(Routes.url("CloudTicketDetailPage"), {ticketId: ticket.id, subject: ticket.subject},
                                result => { if (result === true) controller.load(); });
    }
    function openCreateSheet() {
        page.BaseNavigator.openSheet(Routes.url("CloudTicketCreateSheet"), {},
                                     result => { if (result === true) controller.load(); }, {scrollControlled: true});
    }

    CloudTicketListViewModel {
        id: controller
        objectName: "cloudTicketListViewModel"
    }
    Component.onCompleted: controller.load()

    CloudAppBar {
        id: bar
        width: parent.width
        title: L10n.cloudTicketTitle
    }

    Item {
        id: body
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        ListView {
            id: list
            objectName: "cloudTicketList"
            anchors.fill: parent
            anchors.leftMargin: Theme.tokens.spaceXl
            anchors.rightMargin: Theme.tokens.spaceXl
            visible: !controller.loading
            clip: true
            spacing: Theme.tokens.spaceMdLg
            topMargin: Theme.tokens.spaceMd
            // The last card stays clear of the floating button.
            bottomMargin: 96
            model: controller.tickets
            // Pulled down past the top and let go: load again.
            onDragEnded: if (contentY < originY - 64) controller.load()

            delegate: Rectangle {
                id: card
                required property var modelData
                objectName: "cloudTicketCard"
                width: ListView.view.width
                height: Math.max(72, texts.implicitHeight + 28)
                radius: Theme.tokens.radiusMd
                color: Theme.dark ? Theme.surfaceContainer : Theme.surfaceContainerLowest
                border.width: Theme.dark ? 0 : 1
                border.color: Theme.withAlpha(Theme.outlineVariant, 0.6)

                Column {
                    id: texts
                    anchors.left: parent.left
                    anchors.leftMargin: Theme.tokens.spaceXl
                    anchors.right: chevron.left
                    anchors.rightMargin: Theme.tokens.spaceMd
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Theme.tokens.spaceXs
                    Text {
                        objectName: "cloudTicketCardTitle"
                        textFormat: Text.PlainText
                        width: parent.width
                        text: card.modelData.title
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        font: Theme.titleMedium.font
                        color: Theme.onSurface
                    }
                    Text {
                        objectName: "cloudTicketCardSubtitle"
                        textFormat: Text.PlainText
                        width: parent.width
                        text: card.modelData.subtitle
                        font: Theme.bodyMedium.font
                        color: Theme.onSurfaceVariant
                    }
                }
                CloudIcon {
                    id: chevron
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.tokens.spaceLg
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    name: "chevron_right"
                    color: Theme.onSurfaceVariant
                }
                PressArea {
                    anchors.fill: parent
                    radius: card.radius
                    text: card.modelData.title
                    Accessible.description: card.modelData.subtitle
                    onClicked: page.openTicket(card.modelData)
                }
            }
        }

        // Without tickets the view can still be pulled to load again.
        Flickable {
            objectName: "cloudTicketEmpty"
            anchors.fill: parent
            visible: !controller.loading && controller.tickets.length === 0
            contentWidth: width
            contentHeight: height + 1
            onDragEnded: if (contentY < -64) controller.load()
            Column {
                width: parent.width - 48
                x: 24
                y: Math.max(0, body.height * 0.35 / 2 - height / 2)
                spacing: Theme.tokens.spaceMd
                CloudIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 48
                    height: 48
                    name: "support_agent"
                    color: Theme.withAlpha(Theme.onSurfaceVariant, 0.85)
                }
                Text {
                    objectName: "cloudTicketEmptyText"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    textFormat: Text.PlainText
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: L10n.cloudTicketEmpty
                    font: Theme.titleMedium.font
                    color: Theme.onSurface
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: L10n.cloudTicketEmptyHint
                    font: Theme.bodySmall.font
                    color: Theme.onSurfaceVariant
                }
            }
        }

        CloudLoadingCard {
            objectName: "cloudTicketLoading"
            anchors.centerIn: parent
            visible: controller.loading
        }

        CommonFloatingActionButton {
            objectName: "cloudTicketCreate"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: Theme.tokens.spaceXl
            iconName: "add"
            label: L10n.cloudTicketCreate
            onClicked: page.openCreateSheet()
        }
    }
}
