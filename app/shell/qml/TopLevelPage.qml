// A top-level page until its own screens land: the page frame with its title.
import QtQuick
import Orvane.Widgets

CommonScaffold {
    objectName: "page_" + label
    property string label
}
