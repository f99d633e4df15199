// Our own title bar: drag to move, double click to maximise, pin, minimise, maximise, close.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n
import Orvane.Shell

Rectangle {
    id: header
    objectName: "WindowHeader"
    color: Theme.withAlpha(Theme.secondary, 0.12)

    readonly property var win: header.Window.window
    property bool maximized: false
    property bool pinned: false

    function updateMaximized() {
        if (!win)
            return
        if (win.visibility === Window.Maximized)
            win.showNormal()
        else
            win.showMaximized()
        maximized = win.visibility === Window.Maximized
    }
    function updatePin() {
        if (!win)
            return
        const onTop = (win.flags & Qt.WindowStaysOnTopHint) !== 0
        win.flags = onTop ? (win.flags & ~Qt.WindowStaysOnTopHint) : (win.flags | Qt.WindowStaysOnTopHint)
        pinned = (win.flags & Qt.WindowStaysOnTopHint) !== 0
    }
    Component.onCompleted: {
        if (win) {
            maximized = win.visibility === Window.Maximized
            pinned = (win.flags & Qt.WindowStaysOnTopHint) !== 0
        }
    }

    MouseArea {
        anchors.fill: parent
        onPressed: if (header.win) header.win.startSystemMove()
        onDoubleClicked: header.updateMaximized()
    }

    Row {
        anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: Theme.tokens.spaceXs }
        spacing: Theme.tokens.spaceXxs
        IconButton {
            objectName: "pinButton"
            iconName: "push_pin"
            iconColor: header.pinned ? Theme.primary : Theme.tokens.iconButtonForeground
            text: L10n.pinWindow
            Accessible.checkable: true
            Accessible.checked: header.pinned
            iconSize: Theme.tokens.iconSizeSm
            onClicked: header.updatePin()
        }
        IconButton {
            objectName: "minimizeButton"
            iconName: "remove"
            text: L10n.minimizeWindow
            iconSize: Theme.tokens.iconSizeMd
            onClicked: if (header.win) header.win.showMinimized()
        }
        IconButton {
            objectName: "maximizeButton"
            iconName: header.maximized ? "filter_none" : "crop_square"
            text: header.maximized ? L10n.restoreWindow : L10n.maximizeWindow
            iconSize: header.maximized ? Theme.tokens.iconSizeLg : Theme.tokens.iconSizeMd
            onClicked: header.updateMaximized()
        }
        IconButton {
            objectName: "closeButton"
            iconName: "close"
            text: L10n.close
            iconSize: Theme.tokens.iconSizeSm
            onClicked: Shell.backOrExit()
        }
    }
}
