// Password reset, step one: the account's e-mail address (starts empty whatever the sign-in page
// holds); the rest of the chain is the sign-up pages in reset mode.
import QtQuick
import Orvane.L10n
import Orvane.CloudAuth

CloudAuthInputPage {
    id: page
    objectName: "CloudResetPasswordPage"

    title: L10n.cloudResetPasswordTitle
    subtitle: L10n.cloudResetPasswordSubtitle
    errorText: L10n.cloudRegisterInvalidEmail
    showError: !step.emailValid
    primaryText: L10n.cloudRegisterSendCode
    box.hint: L10n.cloudAuthEmailHint
    box.inputHints: Qt.ImhEmailCharactersOnly
    box.endIcon: page.text.length > 0 ? "icon_clear.png" : ""
    box.endIconName: L10n.clearText
    box.onEdited: step.edited(page.text)
    box.onEndIconClicked: {
        page.text = "";
        step.edited("");
    }
    onPrimaryClicked: step.send(page.text)

    CloudRegisterEmailViewModel {
        id: step
        objectName: "cloudRegisterStep"
        isReset: true
        onNavigate: (name, properties) => page.openPage(name, properties)
    }
}
