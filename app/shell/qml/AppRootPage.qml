// The splash branding first, then the home page or the sign-in page by the sign-in state. The
// pages load by address: named here as types, the first frame would wait for the home and sign-in
// pages' whole component trees (every control and screen they use) while only the splash shows.
import QtQuick
import Orvane.Shell

Item {
    id: root
    objectName: "AppRootPage"

    Component.onCompleted: {
        Shell.setNavigatorReady(true)
        Shell.startSplash()
    }
    Component.onDestruction: Shell.setNavigatorReady(false)

    Loader {
        objectName: "rootContent"
        anchors.fill: parent
        source: Shell.splashShowing ? root.splashPage : (Shell.signedIn ? root.homePage : root.loginPage)
    }
    readonly property url splashPage: "qrc:/Orvane/Shell/SplashBrandingView.qml"
    readonly property url homePage: "qrc:/Orvane/Shell/HomePage.qml"
    readonly property url loginPage: "qrc:/Orvane/CloudAuth/CloudLoginPage.qml"
}
