// The root of the running application: the manager stack around the root page, outermost
// first: environment, status, theme, window, tray, hot keys, system proxy, app state, core,
// connectivity, title bar.
import QtQuick
import Orvane.Widgets
import Orvane.Shell
import Orvane.CloudKit

Manager {
    id: app
    objectName: "AppEnvManager"

    // The window is still hidden here and a hidden window draws nothing: "after the first
    // frame" is the next turn of the event loop after the root was built.
    Timer {
        running: true
        interval: 0
        onTriggered: Shell.firstFrame()
    }

    StatusManager {
        anchors.fill: parent
        ThemeManager {
            anchors.fill: parent
            Manager {
                objectName: "WindowManager"
                anchors.fill: parent
                TrayManager {
                    anchors.fill: parent
                    HotKeyManager {
                        anchors.fill: parent
                        ProxyManager {
                            anchors.fill: parent
                            AppStateManager {
                                anchors.fill: parent
                                Manager {
                                    objectName: "CoreManager"
                                    anchors.fill: parent
                                    ConnectivityManager {
                                        anchors.fill: parent
                                        WindowHeaderContainer {
                                            anchors.fill: parent
                                            BaseNavigator {
                                                id: rootNavigator
                                                objectName: "rootNavigator"
                                                anchors.fill: parent
                                                initialPage: Component {
                                                    AppRootPage {}
                                                }
                                                Component.onCompleted: Shell.setRootNavigator(rootNavigator)
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                    // The cloud pages' notices and loading overlay, above every page.
                    CloudToastLayer {}
                }
            }
        }
    }
}
