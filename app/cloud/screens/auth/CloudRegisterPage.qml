// Sign-up, step one: the e-mail address; send code asks the service to mail a code.
import QtQuick
import Orvane.L10n
import Orvane.CloudAuth

CloudAuthInputPage {
    id: page
    objectName: "CloudRegisterPage"

    title: L10n.cloudRegisterTitleCreateAccount
    subtitle: L10n.cloudRegisterEmailSubtitle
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
        isReset: false
        onNavigate: (name, properties) => page.openPage(name, properties)
    }
}
