// The navigator of one top-level page on laptop and desktop widths; its first page is the page.
import QtQuick
import Orvane.Widgets
import Orvane.Shell

BaseNavigator {
    objectName: "pageNavigator"
    property string label
    property string title
    initialPage: Shell.pageSource(label)
    initialProperties: ({ label: label, title: title })
}
