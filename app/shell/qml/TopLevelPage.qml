// A top-level page whose feature has no page of its own: the page frame with its title.
// A feature's page takes the same two properties (label, title).
import QtQuick
import Orvane.Widgets

CommonScaffold {
    objectName: "page_" + label
    property string label
}
