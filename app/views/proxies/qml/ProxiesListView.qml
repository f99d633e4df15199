// The list layout: every shown group as a header that folds and unfolds it, unfolded groups as
// rows of cards. Entries have fixed extents from the model and are placed at their exact
// offsets by a small pool of delegates, so nothing is measured and the pinned header, the jumps
// and the scroll bar agree with the offsets to the pixel. The header of the group at the top
// stays pinned until the next header pushes it out.
import QtQuick
import Orvane.Proxies
import QtQuick.Templates as T
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n

Item {
    id: view
    objectName: "ProxiesListView"

    property var screen: null
    readonly property var model: screen ? screen.listModel : null
    readonly property real padding: 16
    readonly property real scrollOffset: flick.contentY
    readonly property real maxExtent: Math.max(0, flick.contentHeight - flick.height)
    readonly property real headerHeight: screen ? screen.headerHeight : 70
    readonly property int first: model && model.count > 0 ? Math.max(0, model.indexAt(flick.contentY - padding)) : 0
    readonly property int last: model && model.count > 0 ? model.indexAt(flick.contentY - padding + flick.height) : -1
    // Enough places for the densest run of entries (folded headers and their spacers).
    readonly property int poolSize: Math.ceil(flick.height / ((headerHeight + 8) / 2)) + 4
    property var pinned: ({ currentIndex: -1, offset: 0 })

    function adjustHeader() {
        view.pinned = view.screen ? view.screen.pinnedHeader(flick.contentY) : { currentIndex: -1, offset: 0 }
    }
    function jumpTo(offset) {
        flick.contentY = Math.max(0, Math.min(offset, view.maxExtent))
    }
    function toggle(name) {
        if (!view.screen)
            return
        const target = view.screen.foldScrollTarget(name, flick.contentY, flick.height, view.maxExtent)
        if (target >= 0)
            view.jumpTo(target)
        view.screen.toggleGroup(name)
        afterFrame.restart()
    }
    function locate(name) {
        if (!view.screen)
            return
        slide.to = view.screen.listLocateTarget(name, view.maxExtent)
        slide.restart()
    }

    NullStatus {
        objectName: "NullStatus"
        anchors.fill: parent
        visible: !view.model || view.model.count === 0
        label: L10n.nullTip(L10n.proxies)
        illustration: "proxy"
    }

    Flickable {
        id: flick
        objectName: "proxiesList"
        anchors.fill: parent
        visible: view.model !== null && view.model.count > 0
        clip: true
        contentHeight: (view.model ? view.model.contentExtent : 0) + 2 * view.padding
        boundsBehavior: Flickable.StopAtBounds
        onContentYChanged: view.adjustHeader()
        onHeightChanged: view.adjustHeader()
        T.ScrollBar.vertical: CommonScrollBar { trackVisible: true; thumbVisible: true }

        NumberAnimation {
            id: slide
            target: flick
            property: "contentY"
            duration: 300
            easing.type: Easing.InQuad
        }

        Item {
            id: pool
            width: flick.width
            height: flick.contentHeight
            // What the places read (a delegate sees only its own scope).
            property var listView: view
            Repeater {
                model: view.model ? view.poolSize : 0
                ProxiesListEntry {}
            }
        }
    }

    // The pinned header.
    Item {
        id: pinnedLayer
        objectName: "pinnedHeaderLayer"
        anchors.fill: parent
        clip: true
        visible: flick.visible
        Rectangle {
            objectName: "pinnedHeader"
            visible: view.pinned.currentIndex >= 0
            y: -(view.pinned.offset || 0)
            width: parent.width
            height: view.padding + view.headerHeight + 8
            color: Theme.surface
            ProxyGroupHeader {
                x: view.padding
                y: view.padding
                width: parent.width - 2 * view.padding
                height: view.headerHeight
                screen: view.screen
                groupName: view.pinned.groupName || ""
                groupType: view.pinned.groupType || ""
                groupIcon: view.pinned.groupIcon || ""
                selectedName: view.pinned.selectedName || ""
                unfolded: view.pinned.unfolded === true
                iconStyle: view.screen ? view.screen.iconStyle : "standard"
                onToggle: name => view.toggle(name)
                onLocate: name => view.locate(name)
            }
        }
    }

    Connections {
        target: view.model
        function onEntriesChanged() { view.adjustHeader() }
    }
    Timer {
        id: afterFrame
        interval: 0
        onTriggered: view.adjustHeader()
    }
    Component.onCompleted: afterFrame.start()
}
