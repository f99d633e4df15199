// The new password: registration, or the reset in reset mode. The eye shows or hides the text.
import QtQuick
import Orvane.L10n
import Orvane.CloudAuth

CloudAuthInputPage {
    id: page
    objectName: "CloudRegisterPasswordPage"

    property string email: ""
    property string code: ""
    property string inviteCode: ""
    property bool isReset: false
    property bool obscure: true

    title: L10n.cloudRegisterCreatePasswordTitle
    subtitle: L10n.cloudRegisterPasswordSubtitle
    primaryText: page.isReset ? L10n.cloudRegisterButtonResetPassword : L10n.cloudRegisterButtonRegister
    box.hint: L10n.password
    box.obscured: page.obscure
    box.endIcon: page.text.length > 0 ? (page.obscure ? "icon_eye_closed.png" : "icon_eye_opened.png") : ""
    box.endIconName: L10n.localeName.length >= 0 ? L10n.text("action_view") : ""
    box.endIconSize: 20
    box.onEndIconClicked: page.obscure = !page.obscure
    onPrimaryClicked: step.submit(page.text)

    CloudRegisterPasswordViewModel {
        id: step
        objectName: "cloudRegisterStep"
        email: page.email
        code: page.code
        inviteCode: page.inviteCode
        isReset: page.isReset
        onNavigate: (name, properties) => page.openPage(name, properties)
    }
}
