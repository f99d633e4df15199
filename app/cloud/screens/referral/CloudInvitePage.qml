pragma ComponentBehavior: Bound
// The referral page: the figures, the invite code with its copy button, and the commission
// records; the transfer of the withdrawable commission into the balance asks first. The figures
// and the code of the last visit show at once while the service is asked again.
import QtQuick
import QtQuick.Layouts
import Orvane.Theme
import Orvane.Controls
import Orvane.Widgets
import Orvane.CloudKit
import Orvane.CloudReferral
import Orvane.L10n

Rectangle {
    id: page
    // Fixed text: the currency sign, the same in every language.
    readonly property string currencySign: "￥"
    // Fixed texts: the product's own Chinese texts, shown as they are in every language.
    readonly property string cancelText: FixedTexts.cancelButton
    readonly property string confirmWithdrawText: FixedTexts.inviteConfirmWithdraw
    readonly property string titleText: FixedTexts.inviteTitle
    readonly property string myRebateTitle: FixedTexts.inviteMyRebateTitle
    readonly property string invitedLabel: FixedTexts.inviteInvitedLabel
    readonly property string withdrawableLabel: FixedTexts.inviteWithdrawableLabel
    readonly property string pendingLabel: FixedTexts.invitePendingLabel
    readonly property string rateLabel: FixedTexts.inviteRateLabel
    readonly property string withdrawText: FixedTexts.inviteWithdraw
    readonly property string codeTitle: FixedTexts.inviteCodeTitle
    readonly property string copyCodeText: FixedTexts.inviteCopyCode
    readonly property string detailsTitle: FixedTexts.inviteDetailsTitle
    readonly property string recordsTitle: FixedTexts.inviteRecordsTitle
    readonly property string countPrefix: FixedTexts.inviteCountPrefix
    readonly property string countSuffix: FixedTexts.inviteCountSuffix
    readonly property string emptyTitle: FixedTexts.inviteEmptyTitle
    readonly property string emptyHint: FixedTexts.inviteEmptyHint
    readonly property string entryTitle: FixedTexts.inviteEntryTitle
    objectName: "CloudInvitePage"

    // Given by the row that opens the page; the page keeps its own title.
    property string title: ""
    readonly property color moneyGreen: CloudColors.moneyGreen

    color: Theme.surface

    CloudInviteViewModel {
        id: controller
        objectName: "cloudInviteViewModel"
        onConfirmationRequested: (title, text) => {
            // No navigator to ask on: the question has no answer.
            if (!page.BaseNavigator.openDialog(confirmDialog, {title: title, message: text},
                                               result => controller.answerConfirmation(result), {dismissible: true}))
                controller.answerConfirmation(null);
        }
    }
    Component.onCompleted: controller.load()

    Component {
        id: confirmDialog
        ConfirmDialog {
            filledConfirm: true
            cancelText: page.cancelText
            confirmText: page.confirmWithdrawText
        }
    }

    component Heading: Text {
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        textFormat: Text.PlainText
        Layout.fillWidth: true
        Layout.topMargin: Theme.tokens.spaceXl
        font.family: Theme.titleMedium.family
        font.pixelSize: Theme.titleMedium.pixelSize
        font.weight: 600
        color: Theme.onSurface
    }
    component Card: Rectangle {
        Layout.fillWidth: true
        radius: Theme.tokens.radiusMd
        color: Theme.dark ? Theme.surfaceContainer : Theme.surfaceContainerLowest
        border.width: Theme.dark ? 0 : 1
        border.color: Theme.withAlpha(Theme.outlineVariant, 0.6)
    }
    component Figure: Column {
        id: figure
        property string value: ""
        property string label: ""
        spacing: Theme.tokens.spaceSm
        Text {
            objectName: "value"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: figure.value
            elide: Text.ElideRight
            font.family: Theme.bodyMedium.family
            font.pixelSize: Theme.bodyMedium.pixelSize
            font.weight: 600
            color: Theme.onSurface
        }
        Text {
            objectName: "label"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: figure.label
            elide: Text.ElideRight
            font.family: Theme.bodyMedium.family
            font.pixelSize: Theme.bodyMedium.pixelSize
            color: Theme.onSurfaceVariant
        }
    }

    CloudAppBar {
        id: bar
        width: parent.width
        title: page.titleText
    }

    Item {
        id: body
        objectName: "cloudInviteBody"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.leftMargin: 18
            anchors.rightMargin: 18
            anchors.bottomMargin: 18
            spacing: Theme.tokens.spaceMdLg

            Heading {
                Layout.topMargin: Theme.tokens.spaceXs
                text: page.myRebateTitle
            }
            Card {
                objectName: "cloudInviteFigures"
                Layout.preferredHeight: figures.height + 32
                Column {
                    id: figures
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: Theme.tokens.spaceLg
                    Row {
                        id: figureRow
                        readonly property real cell: (width - 3 * spacing) / 4
                        width: parent.width
                        spacing: Theme.tokens.spaceMd
                        Figure {
                            objectName: "cloudInviteUsers"
                            width: figureRow.cell
                            value: controller.invitedUsers
                            label: page.invitedLabel
                        }
                        Figure {
                            objectName: "cloudInviteWithdrawable"
                            width: figureRow.cell
                            value: controller.withdrawableCommission
                            label: page.withdrawableLabel
                        }
                        Figure {
                            objectName: "cloudInviteConfirming"
                            width: figureRow.cell
                            value: controller.confirmingCommission
                            label: page.pendingLabel
                        }
                        Figure {
                            objectName: "cloudInviteRate"
                            width: figureRow.cell
                            value: controller.commissionRate
                            label: page.rateLabel
                        }
                    }
                    Item {
                        width: parent.width
                        height: transfer.height
                        visible: controller.canTransfer
                        FilledButton {
                            id: transfer
                            objectName: "cloudInviteTransfer"
                            anchors.right: parent.right
                            visible: controller.canTransfer
                            enabled: !controller.loading
                            text: page.withdrawText
                            font.pixelSize: Theme.bodySmall.pixelSize
                            onClicked: controller.transfer()
                        }
                    }
                }
            }

            Heading { text: page.codeTitle }
            Card {
                objectName: "cloudInviteCodeCard"
                Layout.preferredHeight: 72
                Text {
                    objectName: "cloudInviteCode"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    textFormat: Text.PlainText
                    anchors.left: parent.left
                    anchors.leftMargin: Theme.tokens.spaceXl
                    anchors.right: copyButton.left
                    anchors.rightMargin: Theme.tokens.spaceLg
                    anchors.verticalCenter: parent.verticalCenter
                    text: controller.inviteCode
                    elide: Text.ElideRight
                    font.family: Theme.bodyMedium.family
                    font.pixelSize: Theme.bodyMedium.pixelSize
                    color: Theme.onSurface
                }
                FilledButton {
                    id: copyButton
                    objectName: "cloudInviteCopy"
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.tokens.spaceXl
                    anchors.verticalCenter: parent.verticalCenter
                    width: 100
                    height: 40
                    leftPadding: Theme.tokens.spaceXs
                    rightPadding: Theme.tokens.spaceXs
                    radius: Theme.tokens.radiusSm
                    containerColor: Theme.primary
                    contentColor: Theme.onPrimary
                    text: page.copyCodeText
                    font.pixelSize: Theme.bodySmall.pixelSize
                    onClicked: controller.copyInviteCode()
                }
            }

            Heading { text: page.detailsTitle }
            Card {
                objectName: "cloudInviteRecordsCard"
                Layout.fillHeight: true
                Layout.minimumHeight: 180

                Item {
                    id: recordsHeader
                    x: 16
                    width: parent.width - 32
                    height: 48
                    Text {
                        textFormat: Text.PlainText
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.recordsTitle
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        font.family: Theme.bodyMedium.family
                        font.pixelSize: Theme.bodyMedium.pixelSize
                        font.weight: 600
                        color: Theme.onSurface
                    }
                    Text {
                        objectName: "cloudInviteRecordCount"
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        textFormat: Text.PlainText
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.countPrefix + controller.recordCount + page.countSuffix
                        font.family: Theme.bodyMedium.family
                        font.pixelSize: CloudType.note
                        color: Theme.onSurfaceVariant
                    }
                }

                Column {
                    objectName: "cloudInviteNoRecords"
                    visible: controller.recordCount === 0
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.verticalCenterOffset: recordsHeader.height / 2
                    width: parent.width - 32
                    spacing: Theme.tokens.spaceMd
                    CloudIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 44
                        height: 44
                        name: "receipt"
                        color: Theme.withAlpha(Theme.onSurfaceVariant, 0.85)
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: page.emptyTitle
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        font.family: Theme.bodyMedium.family
                        font.pixelSize: Theme.bodyMedium.pixelSize
                        color: Theme.onSurfaceVariant
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: page.emptyHint
                        font.family: Theme.bodySmall.family
                        font.pixelSize: Theme.bodySmall.pixelSize
                        color: Theme.withAlpha(Theme.onSurfaceVariant, 0.85)
                    }
                }

                ListView {
                    objectName: "cloudInviteRecords"
                    visible: controller.recordCount > 0
                    anchors.top: recordsHeader.bottom
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.leftMargin: Theme.tokens.spaceXl
                    anchors.rightMargin: Theme.tokens.spaceXl
                    anchors.bottomMargin: Theme.tokens.spaceLg
                    clip: true
                    spacing: Theme.tokens.spaceMdLg
                    boundsBehavior: Flickable.StopAtBounds
                    model: controller.records
                    delegate: Item {
                        id: entry
                        required property var modelData
                        objectName: "cloudInviteRecord"
                        width: ListView.view.width
                        height: 48
                        Rectangle {
                            id: badge
                            width: 38
                            height: 38
                            radius: height / 2
                            anchors.verticalCenter: parent.verticalCenter
                            color: Theme.withAlpha(page.moneyGreen, 0.14)
                            CloudIcon {
                                anchors.centerIn: parent
                                width: 22
                                height: 22
                                name: "savings"
                                color: page.moneyGreen
                            }
                        }
                        Column {
                            anchors.left: badge.right
                            anchors.leftMargin: Theme.tokens.spaceLg
                            anchors.right: amount.left
                            anchors.rightMargin: Theme.tokens.spaceMd
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: Theme.tokens.spaceXxs
                            Text {
                                textFormat: Text.PlainText
                                text: page.entryTitle
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                                font.family: Theme.bodyMedium.family
                                font.pixelSize: Theme.bodyMedium.pixelSize
                                color: Theme.onSurface
                            }
                            Text {
                                objectName: "cloudInviteRecordDate"
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                                textFormat: Text.PlainText
                                text: entry.modelData.date
                                font.family: Theme.bodySmall.family
                                font.pixelSize: Theme.bodySmall.pixelSize
                                color: Theme.onSurfaceVariant
                            }
                        }
                        Text {
                            id: amount
                            objectName: "cloudInviteRecordAmount"
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            textFormat: Text.PlainText
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: "+" + page.currencySign + entry.modelData.amount
                            font.family: Theme.bodyMedium.family
                            font.pixelSize: CloudType.amount
                            font.bold: true
                            color: page.moneyGreen
                        }
                    }
                }
            }
        }

        CloudLoadingCard {
            objectName: "cloudInviteLoading"
            anchors.centerIn: parent
            visible: controller.loading
        }
    }
}
