// The main window "OV": frameless with our own title bar, created hidden; the controller shows it.
import QtQuick
import Orvane.Theme
import Orvane.Shell

Window {
    id: window
    // Fixed texts: the product's mark, the same in every language.
    readonly property string brandMark: "OV"
    objectName: "MainWindow"
    title: window.brandMark
    visible: false
    flags: Qt.Window | Qt.FramelessWindowHint
    color: Theme.surface
    minimumWidth: 380
    minimumHeight: 400

    ApplicationBootstrap {
        anchors.fill: parent
    }
}
