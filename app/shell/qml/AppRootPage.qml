// The splash branding first, then the home page or the sign-in page by the sign-in state. The
// pages load by address, each when it is shown: named here as types, the home and sign-in pages
// were resolved with the root page, before the first frame, though only the splash shows then.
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
