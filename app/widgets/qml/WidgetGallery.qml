// The widget library on one page, for people to look at (orvane-screen renders it in each
// theme) and for the screen tests: page frame, list items, cards, empty state, charts, grid,
// popup menu, and buttons that open a sheet, a dialog and a page.
import QtQuick
import Orvane.Widgets
import Orvane.Theme

Rectangle {
    id: gallery
    objectName: "WidgetGallery"
    color: Theme.surface
    implicitWidth: 1200
    implicitHeight: 900

    BaseNavigator {
        id: nav
        objectName: "galleryNavigator"
        anchors.fill: parent
        initialPage: "qrc:/Orvane/Widgets/WidgetGalleryPage.qml"
    }
}
