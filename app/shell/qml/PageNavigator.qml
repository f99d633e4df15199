// The navigator of one top-level page on laptop and desktop widths; its first page is the page.
import QtQuick
import Orvane.Widgets

BaseNavigator {
    objectName: "pageNavigator"
    property string label
    property string title
    initialPage: "qrc:/Orvane/Shell/TopLevelPage.qml"
    initialProperties: ({ label: label, title: title })
}
