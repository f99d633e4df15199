pragma ComponentBehavior: Bound
// The ticket creation sheet: the subject after the client's prefix, the priority, the message
// and the submit button. A created ticket closes the sheet with true (the list loads again).
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.Widgets
import Orvane.L10n
import Orvane.CloudKit
import Orvane.CloudTickets

AdaptiveSheetScaffold {
    id: sheet
    objectName: "CloudTicketCreateSheet"

    title: L10n.cloudTicketCreate
    implicitWidth: 420
    implicitHeight: isBottom ? 48 + 56 + form.implicitHeight + 32 : 640

    CloudTicketCreateViewModel {
        id: controller
        objectName: "cloudTicketCreateViewModel"
        onCreated: sheet.BaseNavigator.pop(true)
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: form.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: form
            x: 20
            y: 8
            width: scroller.width - 40
            spacing: Theme.tokens.spaceXl

            TicketTextBox {
                id: subject
                objectName: "cloudTicketSubject"
                width: parent.width
                caption: L10n.cloudTicketSubject
                prefix: controller.subjectPrefix
                enabled: !controller.submitting
            }

            Column {
                width: parent.width
                spacing: Theme.tokens.spaceSm
                Text {
                    textFormat: Text.PlainText
                    text: L10n.cloudTicketLevel
                    font: Theme.labelLarge.font
                    color: Theme.onSurfaceVariant
                }
                Rectangle {
                    objectName: "cloudTicketLevels"
                    width: parent.width
                    height: 40
                    radius: height / 2
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.outline
                    opacity: controller.submitting ? 0.6 : 1
                    clip: true
                    Row {
                        anchors.fill: parent
                        Repeater {
                            model: [L10n.cloudTicketLevelLow, L10n.cloudTicketLevelMedium, L10n.cloudTicketLevelHigh]
                            delegate: Rectangle {
                                id: segment
                                required property string modelData
                                required property int index
                                readonly property bool selected: controller.level === segment.index
                                objectName: "cloudTicketLevel" + index
                                width: parent.width / 3
                                height: parent.height
                                color: selected ? Theme.secondaryContainer : "transparent"
                                Rectangle {
                                    visible: segment.index > 0
                                    width: 1
                                    height: parent.height
                                    color: Theme.outline
                                }
                                Row {
                                    anchors.centerIn: parent
                                    spacing: Theme.tokens.spaceMd
                                    Icon {
                                        visible: segment.selected
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: "check"
                                        size: 18 * Theme.textScale
                                        color: Theme.onSecondaryContainer
                                    }
                                    Text {
                                        textFormat: Text.PlainText
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: segment.modelData
                                        font: Theme.labelLarge.font
                                        color: segment.selected ? Theme.onSecondaryContainer : Theme.onSurface
                                    }
                                }
                                PressArea {
                                    anchors.fill: parent
                                    enabled: !controller.submitting
                                    cursorShape: Qt.ArrowCursor
                                    text: segment.modelData
                                    Accessible.role: Accessible.RadioButton
                                    Accessible.checkable: true
                                    Accessible.checked: segment.selected
                                    onClicked: controller.level = segment.index
                                }
                            }
                        }
                    }
                }
            }

            TicketTextBox {
                id: message
                objectName: "cloudTicketMessage"
                width: parent.width
                caption: L10n.cloudTicketMessage
                hint: L10n.cloudTicketMessageHint
                minimumLines: 4
                maximumLines: 8
                enabled: !controller.submitting
            }

            FilledButton {
                objectName: "cloudTicketSubmit"
                width: parent.width
                height: 48
                enabled: !controller.submitting
                text: controller.submitting ? "" : L10n.cloudTicketSubmit
                onClicked: controller.submit(subject.text, message.text)
                CircularProgress {
                    objectName: "cloudTicketSubmitting"
                    anchors.centerIn: parent
                    visible: controller.submitting
                    width: 20
                    height: 20
                    indeterminate: visible
                }
            }
        }
    }
}
