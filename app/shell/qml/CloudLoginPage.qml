// Stands for the cloud sign-in page until the account screens land.
import QtQuick
import Orvane.Theme
import Orvane.L10n

Rectangle {
    objectName: "CloudLoginPage"
    color: Theme.surface
    Text {
        objectName: "cloudLoginTitle"
        anchors.centerIn: parent
        text: L10n.cloudAuthLogin
        color: Theme.onSurface
        font: Theme.headlineSmall.font
    }
}
