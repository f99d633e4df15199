// The code the service mailed: at most six digits (the filter runs on every edit); next goes on
// without asking the service, resend mails a new code.
import QtQuick
import Orvane.L10n
import Orvane.CloudAuth

CloudAuthInputPage {
    id: page
    objectName: "CloudRegisterCodePage"

    property string email: ""
    property bool isReset: false
    property string previous: ""

    title: L10n.cloudRegisterEnterCodeTitle
    subtitle: L10n.localeName.length >= 0 ? L10n.cloudRegisterCodeSentTo(page.email) : ""
    primaryText: L10n.cloudRegisterNext
    secondaryText: L10n.cloudRegisterResendCode
    box.hint: L10n.cloudRegisterCodeHint
    box.inputHints: Qt.ImhDigitsOnly
    box.endIcon: page.text.length > 0 ? "icon_clear.png" : ""
    box.endIconName: L10n.clearText
    box.filter: function (edited) {
        const kept = step.filter(page.previous, edited);
        page.previous = kept;
        return kept;
    }
    box.onEndIconClicked: {
        page.text = "";
        page.previous = "";
    }
    onPrimaryClicked: step.next(page.text)
    onSecondaryClicked: step.resend()

    CloudRegisterCodeViewModel {
        id: step
        objectName: "cloudRegisterStep"
        email: page.email
        isReset: page.isReset
        onNavigate: (name, properties) => page.openPage(name, properties)
    }
}
