// One top-level page in the home page's page view: on laptop and desktop widths inside a
// navigator of its own (PageNavigator), so its sub-pages open beside the side bar. A page is
// built the first time it is the current one and kept from then on: the pages not yet visited
// cost neither the start nor memory.
import QtQuick
import Orvane.Shell

Item {
    id: slot
    objectName: "pageSlot_" + label

    // The label's row of the shell's navigation model.
    required property string label
    property string title
    property bool mobile: false
    property bool current: false
    readonly property var navigator: loader.item && loader.item.objectName === "pageNavigator" ? loader.item : null

    function reload() {
        loader.setSource(slot.mobile ? Shell.pageSource(slot.label) : "qrc:/Orvane/Shell/PageNavigator.qml",
                         { label: slot.label, title: slot.title })
    }
    // A resize across the mobile width never drops what the page's navigator holds (a sub-page
    // may have unsaved edits): the slot keeps its navigator until that is closed, then takes the
    // layout's form.
    function fitLayout() {
        if (!loader.item && !slot.current)
            return
        if (slot.navigator && slot.navigator.depth > 1)
            return
        if (loader.item && (slot.navigator !== null) === !slot.mobile)
            return
        reload()
    }
    onMobileChanged: fitLayout()
    onTitleChanged: if (loader.item) loader.item.title = slot.title
    onCurrentChanged: if (slot.current && !loader.item) reload()
    Component.onCompleted: if (slot.current) reload()

    Connections {
        target: slot.navigator
        // Later, not inside the navigator's own signal: the change may replace the navigator.
        function onDepthChanged() { fitLater.restart() }
    }
    Timer {
        id: fitLater
        interval: 0
        onTriggered: slot.fitLayout()
    }

    Loader {
        id: loader
        anchors.fill: parent
    }
}
