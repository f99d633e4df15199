// Follows the application's lifecycle and the desktop's brightness, saves the settings after
// changes, and resumes rendering on pointer activity.
import QtQuick
import Orvane.Shell

Manager {
    id: manager
    objectName: "AppStateManager"
    DesktopManager {
        id: binding
        kind: DesktopManager.AppState
        window: manager.Window.window
    }
    HoverHandler {
        onHoveredChanged: binding.pointerActivity()
        onPointChanged: binding.pointerActivity()
    }
}
