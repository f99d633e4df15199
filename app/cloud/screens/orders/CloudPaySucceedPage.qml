// After a payment: the plan and the profile are brought up to date from the first frame; the
// success title once the server confirms the order, otherwise the pending title; the sync hint
// with the sign-out button when the plan is not reported yet; back to the dashboard.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n
import Orvane.Widgets
import Orvane.CloudKit
import Orvane.CloudOrders

Rectangle {
    id: page
    // Fixed text: the product's own Chinese title while the payment is being confirmed, shown as
    // it is in every language.
    readonly property string confirmingTitle: FixedTexts.payConfirmingTitle
    // Fixed texts: symbols and figures, not words.
    readonly property string infoMark: "i"
    objectName: "CloudPaySucceedPage"

    // The order the payment was for.
    property string tradeNo: ""

    color: Theme.surface

    CloudPaySucceedViewModel {
        id: state
        objectName: "cloudPaySucceedViewModel"
        tradeNo: page.tradeNo
        onPopToFirst: {
            const navigator = page.BaseNavigator.navigator
            if (navigator)
                navigator.popToRoot()
        }
    }
    Component.onCompleted: state.refresh()

    CloudAppBar {
        id: bar
        width: parent.width
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: column.implicitHeight + 48
        clip: true

        Column {
            id: column
            y: 40
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(page.width - 48, 480)
            spacing: Theme.tokens.spaceXl

            CloudThemeAsset {
                objectName: "cloudPaySucceedImage"
                anchors.horizontalCenter: parent.horizontalCenter
                // Only the server's word is success: a refresh still running is waiting.
                visible: state.confirmed
                width: 55
                height: 55
                assetPath: "icon_succeed.png"
            }
            Text {
                objectName: "cloudPaySucceedTitle"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: state.confirmed ? L10n.cloudPaySuccessTitle : page.confirmingTitle
                color: Theme.onSurface
                font.family: Theme.titleLarge.family
                font.pixelSize: Theme.titleLarge.pixelSize
                font.weight: Font.Medium
            }
            CircularProgress {
                objectName: "cloudPaySucceedSpinner"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: state.refreshing
                width: 24
                height: 24
                indeterminate: visible
            }
            Column {
                objectName: "cloudPaySyncHint"
                visible: state.syncHint
                width: parent.width
                spacing: Theme.tokens.spaceXs
                Rectangle {
                    width: parent.width
                    height: hintRow.implicitHeight + 24
                    radius: 10
                    color: Theme.withAlpha(Theme.error, 0.08)
                    Row {
                        id: hintRow
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: Theme.tokens.spaceMd
                        Rectangle {
                            width: 18
                            height: 18
                            radius: height / 2
                            color: "transparent"
                            border.width: 1.5
                            border.color: Theme.error
                            Text {
                                textFormat: Text.PlainText
                                anchors.centerIn: parent
                                text: page.infoMark
                                color: Theme.error
                                font.pixelSize: Theme.bodySmall.pixelSize
                                font.bold: true
                            }
                        }
                        Text {
                            objectName: "cloudPaySyncHintText"
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            textFormat: Text.PlainText
                            width: parent.width - 26
                            text: L10n.cloudPayPlanSyncHint
                            color: Theme.onSurface
                            font: Theme.bodyMedium.font
                            wrapMode: Text.Wrap
                        }
                    }
                }
                Item {
                    width: parent.width
                    height: relogin.implicitHeight
                    TextButton {
                        id: relogin
                        objectName: "cloudPayRelogin"
                        anchors.right: parent.right
                        text: L10n.cloudPayRelogin
                        onClicked: state.relogin()
                    }
                }
            }
            OutlinedButton {
                objectName: "cloudPayBackToDashboard"
                width: parent.width
                text: L10n.cloudPayBackToDashboard
                onClicked: state.backToDashboard()
            }
        }
    }
}
