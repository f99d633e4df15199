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
        // Clipped to the window, which clips it anyway: with everything under one scissor the
        // renderer needs no second, unclipped copy of each kind of drawing state (a graphics
        // pipeline, whose shader program the driver keeps, for every kind drawn both inside a
        // clipping page and outside it).
        clip: true
    }
}
