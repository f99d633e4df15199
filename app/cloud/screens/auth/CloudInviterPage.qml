// The optional inviter: next and skip both go on with the typed code, the default code when the
// field is exactly empty.
import QtQuick
import Orvane.L10n
import Orvane.CloudAuth

CloudAuthInputPage {
    id: page
    objectName: "CloudInviterPage"

    property string email: ""
    property string code: ""

    title: L10n.cloudInviterEnterTitle
    subtitle: L10n.cloudInviterBody
    primaryText: L10n.cloudInviterNext
    secondaryText: L10n.cloudInviterSkip
    box.hint: L10n.cloudInviterHint
    box.endIcon: page.text.length > 0 ? "icon_clear.png" : ""
    box.endIconName: L10n.clearText
    box.onEndIconClicked: page.text = ""
    onPrimaryClicked: step.next(page.text)
    onSecondaryClicked: step.next(page.text)

    CloudInviterViewModel {
        id: step
        objectName: "cloudRegisterStep"
        email: page.email
        code: page.code
        onNavigate: (name, properties) => page.openPage(name, properties)
    }
}
