// The sign-in page the root page shows while nobody is signed in: the wordmark, the website line,
// e-mail and password, the sign-in button, the ways to sign-up and reset, the version footer, the
// announcement entry and the support button. The view-model does the work.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.Widgets
import Orvane.L10n
import Orvane.CloudKit
import Orvane.CloudAuth

Item {
    id: page
    objectName: "CloudLoginPage"

    property alias controller: controller
    readonly property real available: height - footer.height

    function hideKeyboard() {
        page.forceActiveFocus();
    }
    function showAnnouncement() {
        page.BaseNavigator.openDialog(Routes.url("CloudAnnouncementDialog"), {controller: controller},
                                      function () { controller.announcementClosed(); }, {dismissible: true});
    }

    CloudLoginViewModel {
        id: controller
        onHideKeyboard: page.hideKeyboard()
        onAutoShowAnnouncement: page.showAnnouncement()
    }
    Component.onCompleted: controller.initAnnouncement()

    Rectangle {
        objectName: "cloudLoginBackground"
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: CloudColors.blend(Theme.surface, Theme.primary, 0.06) }
            GradientStop { position: 0.45; color: CloudColors.blend(Theme.surface, Theme.secondary, 0.03) }
            GradientStop { position: 1.0; color: Theme.surface }
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: page.hideKeyboard()
    }

    Flickable {
        id: scroller
        objectName: "cloudLoginScroll"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: footer.top
        contentWidth: width
        contentHeight: column.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        onMovementStarted: page.hideKeyboard()

        Column {
            id: column
            objectName: "cloudLoginColumn"
            width: Math.min(440, scroller.width - 48)
            x: (scroller.width - width) / 2
            spacing: Theme.tokens.spaceXl

            Item {
                width: 1
                height: Math.max(28, Math.min(72, page.available * 0.075)) - column.spacing
            }
            CloudBrandWordmark {
                anchors.horizontalCenter: parent.horizontalCenter
                fontSize: 32
            }
            Text {
                objectName: "cloudLoginWebsite"
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, parent.width)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: controller.websiteLine
                color: Theme.primary
                font.family: Theme.bodyMedium.family
                font.pixelSize: Theme.bodyMedium.pixelSize
                font.underline: true
                PressArea {
                    anchors.fill: parent
                    radius: Theme.tokens.radiusXs
                    text: controller.websiteLine
                    Accessible.role: Accessible.Link
                    onClicked: controller.openOfficialSite()
                }
            }
            CloudInputBox {
                id: email
                objectName: "cloudLoginEmail"
                width: parent.width
                hint: L10n.cloudAuthEmailHint
                inputHints: Qt.ImhEmailCharactersOnly
                endIcon: text.length > 0 ? "icon_clear.png" : ""
                endIconName: L10n.clearText
                onEndIconClicked: text = ""
            }
            CloudInputBox {
                id: password
                objectName: "cloudLoginPassword"
                property bool hidden: true
                width: parent.width
                hint: L10n.password
                obscured: hidden
                endIcon: text.length > 0 ? (hidden ? "icon_eye_closed.png" : "icon_eye_opened.png") : ""
                endIconName: L10n.localeName.length >= 0 ? L10n.text("action_view") : ""
                endIconSize: 20
                onEndIconClicked: hidden = !hidden
                input.onAccepted: controller.login(email.text, password.text)
            }
            CloudGradientButton {
                objectName: "cloudLoginButton"
                width: parent.width
                height: 50
                diagonal: true
                startColor: CloudColors.ctaStart
                endColor: CloudColors.ctaEnd
                text: L10n.cloudAuthLogin
                onClicked: controller.login(email.text, password.text)
            }
            Item {
                width: parent.width
                height: Math.max(createAccount.height, forgot.height)
                TextButton {
                    id: createAccount
                    objectName: "cloudLoginCreateAccount"
                    anchors.left: parent.left
                    text: L10n.cloudAuthCreateAccount
                    contentColor: Theme.primary
                    onClicked: page.BaseNavigator.push(Routes.url("CloudRegisterPage"), {}, null)
                }
                TextButton {
                    id: forgot
                    objectName: "cloudLoginForgotPassword"
                    anchors.right: parent.right
                    text: L10n.cloudAuthForgotPassword
                    contentColor: Theme.onSurfaceVariant
                    onClicked: page.BaseNavigator.push(Routes.url("CloudResetPasswordPage"), {}, null)
                }
            }
            Item {
                width: 1
                height: Math.max(16, Math.min(40, page.available * 0.04)) - column.spacing
            }
        }
    }

    Item {
        id: footer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 36
        Text {
            objectName: "cloudLoginVersion"
            textFormat: Text.PlainText
            anchors.centerIn: parent
            visible: text.length > 0
            text: controller.versionText
            color: Theme.onSurfaceVariant
            opacity: 0.62
            font: Theme.bodySmall.font
        }
    }

    Row {
        id: announcementEntry
        objectName: "cloudAnnouncementEntry"
        visible: controller.announcementEntry
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: Theme.tokens.spaceLg
        anchors.rightMargin: Theme.tokens.spaceXl
        spacing: Theme.tokens.spaceXs
        CloudIcon {
            width: 18
            height: 18
            name: "volume_up"
            color: Theme.onSurface
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            textFormat: Text.PlainText
            text: L10n.cloudAnnouncementFallbackTitle
            color: Theme.onSurface
            font: Theme.bodyMedium.font
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    PressArea {
        anchors.fill: announcementEntry
        anchors.margins: -Theme.tokens.spaceXs
        visible: announcementEntry.visible
        radius: Theme.tokens.radiusXs
        text: L10n.cloudAnnouncementFallbackTitle
        onClicked: page.showAnnouncement()
    }

    Rectangle {
        id: support
        objectName: "cloudSupportButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.tokens.spaceXl
        width: 56
        height: 56
        radius: Theme.tokens.radiusXl
        color: Theme.primary
        CloudIcon {
            anchors.centerIn: parent
            width: 26
            height: 26
            name: "headset_mic"
            color: Theme.onPrimary
        }
        PressArea {
            id: supportArea
            anchors.fill: parent
            radius: parent.radius
            text: L10n.onlineCustomerService
            onClicked: controller.openCustomerService()
        }
        ToolTip {
            visible: supportArea.hovered
            text: L10n.onlineCustomerService
        }
    }
}
