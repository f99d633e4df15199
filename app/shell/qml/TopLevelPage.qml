// A top-level page until its own screens land: its title on the page surface.
import QtQuick
import Orvane.Theme

Rectangle {
    id: page
    objectName: "page_" + label
    property string label
    property string title
    color: Theme.surface

    Text {
        objectName: "pageTitle"
        x: 24
        y: 16
        text: page.title
        color: Theme.onSurface
        font: Theme.headlineSmall.font
    }
}
