// The main window "OV": frameless with our own title bar, created hidden; the controller shows it.
import QtQuick
import Orvane.Theme
import Orvane.Shell

Window {
    id: window
    objectName: "MainWindow"
    title: "OV"
    visible: false
    flags: Qt.Window | Qt.FramelessWindowHint
    color: Theme.surface
    minimumWidth: 380
    minimumHeight: 400

    ApplicationBootstrap {
        anchors.fill: parent
    }
}
