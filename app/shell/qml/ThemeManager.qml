// Reports the size of the application's content area to the controller.
import QtQuick
import Orvane.Shell

Manager {
    id: manager
    objectName: "ThemeManager"
    onWidthChanged: Shell.reportViewSize(width, height)
    onHeightChanged: Shell.reportViewSize(width, height)
    Component.onCompleted: Shell.reportViewSize(width, height)
}
