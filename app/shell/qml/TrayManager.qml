// Redraws the tray icon and menu when the tray state changes and answers the tray's clicks.
import QtQuick
import Orvane.Shell

Manager {
    objectName: "TrayManager"
    DesktopManager {
        kind: DesktopManager.Tray
    }
}
