// The end of sign-up or reset: the success image and text; back (or 3 seconds) returns to the
// first page of the stack, where the sign-in page is.
import QtQuick
import Orvane.Theme
import Orvane.Widgets
import Orvane.L10n
import Orvane.CloudKit
import Orvane.CloudAuth

Rectangle {
    id: page
    objectName: "CloudRegisterSucceedPage"

    property bool isReset: false

    color: Theme.surface

    function returnToFirst() {
        const navigator = page.BaseNavigator.navigator;
        if (navigator)
            navigator.popToRoot();
    }

    CloudRegisterSucceedViewModel {
        id: step
        objectName: "cloudRegisterStep"
        isReset: page.isReset
        onReturnToFirst: page.returnToFirst()
    }
    Component.onCompleted: step.shown()

    CloudAppBar {
        id: bar
        width: parent.width
        hasBackAction: true
        onBackRequested: step.back()
    }

    Column {
        anchors.top: bar.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 48
        Item { width: 1; height: 94 }
        CloudThemeAsset {
            objectName: "cloudRegisterSucceedImage"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 55
            height: 55
            assetPath: "icon_succeed.png"
        }
        Item { width: 1; height: 12 }
        Text {
            objectName: "cloudRegisterSucceedText"
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.isReset ? L10n.cloudRegisterSuccessReset : L10n.cloudRegisterSuccessSignUp
            color: Theme.onSurface
            font.family: Theme.titleLarge.family
            font.pixelSize: CloudType.heading
        }
    }
}
