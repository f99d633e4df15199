// Registers the user's global hot keys and adds the one in-app shortcut: Ctrl+W goes back or
// exits, as closing the window does.
import QtQuick
import Orvane.Shell

Manager {
    objectName: "HotKeyManager"
    DesktopManager {
        kind: DesktopManager.HotKeys
    }
    Shortcut {
        objectName: "closeWindowShortcut"
        sequence: "Ctrl+W"
        context: Qt.WindowShortcut
        onActivated: Shell.backOrExit()
    }
}
