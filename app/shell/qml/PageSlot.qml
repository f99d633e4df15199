// One top-level page in the home page's page view: on laptop and desktop widths inside a
// navigator of its own (PageNavigator), so its sub-pages open beside the side bar.
import QtQuick
import Orvane.Shell

Item {
    id: slot
    objectName: "pageSlot_" + label

    property string label
    property string title
    property bool mobile: false
    readonly property var navigator: loader.item && loader.item.objectName === "pageNavigator" ? loader.item : null

    function reload() {
        loader.setSource(slot.mobile ? Shell.pageSource(slot.label) : "qrc:/Orvane/Shell/PageNavigator.qml",
                         { label: slot.label, title: slot.title })
    }
    onMobileChanged: reload()
    onTitleChanged: if (loader.item) loader.item.title = slot.title
    Component.onCompleted: reload()

    Loader {
        id: loader
        anchors.fill: parent
    }
}
