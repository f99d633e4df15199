// The splash branding first, then the home page or the sign-in page by the sign-in state.
import QtQuick
import Orvane.Shell
import Orvane.CloudAuth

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
        sourceComponent: Shell.splashShowing ? splash : (Shell.signedIn ? home : login)
    }
    Component {
        id: splash
        SplashBrandingView {}
    }
    Component {
        id: home
        HomePage {}
    }
    Component {
        id: login
        CloudLoginPage {}
    }
}
