// The list layout: every shown group as a header that folds and unfolds it, unfolded groups as
// rows of cards. Entries have fixed extents from the model and are drawn at their exact offsets
// by two sets of places (headers, cards) that the screen fills for the scroll position, so
// nothing is measured, a scroll step repaints only what came into view, and the pinned header,
// the jumps and the scroll bar agree with the offsets to the pixel. The header of the group at
// the top stays pinned until the next header pushes it out.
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
    readonly property var places: screen ? screen.listPlaces : null
    readonly property real padding: Theme.tokens.spaceXl
    readonly property real scrollOffset: flick.contentY
    readonly property real maxExtent: Math.max(0, flick.contentHeight - flick.height)
    readonly property real headerHeight: screen ? screen.headerHeight : 70
    readonly property real itemHeight: screen ? screen.itemHeight : 0
    readonly property int columns: screen ? Math.max(1, screen.columns) : 1
    readonly property real cardWidth: (flick.width - 2 * padding - (columns - 1) * 8) / columns
    // Where a column's card starts, before rounding: cards lie on whole pixels, their corners are
    // pictures, sharp only on the pixel grid.
    function columnLeft(column) {
        return padding + column * (cardWidth + Theme.tokens.spaceMd)
    }
    readonly property var pinned: places ? places.pinned : ({ currentIndex: -1 })
    // While the list shows, it paints the page colour itself wherever no card or header lies, so
    // the page need not fill under it (see the page frame's bodyBackdrop).
    readonly property bool paintsBackdrop: flick.visible

    function placeEntries() {
        if (view.places)
            view.places.setViewport(flick.contentY, flick.height, view.padding)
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
    }
    // The placed card of the same group beside `card` (dx, dy: -1, 0 or 1) takes the keyboard; a
    // row beyond the view's edge is scrolled in first (the places then hold its cards).
    function stepFrom(card, dx, dy) {
        for (let attempt = 0; attempt < 2; ++attempt) {
            let best = null
            for (let i = 0; i < cardPlaces.count; ++i) {
                const other = cardPlaces.itemAt(i)
                if (!other || !other.visible || other === card || other.groupName !== card.groupName)
                    continue
                const along = dy === 0 ? other.x - card.x : other.y - card.y
                const across = dy === 0 ? other.y - card.y : other.x - card.x
                if (Math.abs(across) < 1 && along * (dx + dy) > 0
                        && (best === null || Math.abs(along) < Math.abs(dy === 0 ? best.x - card.x : best.y - card.y)))
                    best = other
            }
            if (best !== null) {
                best.takeKeyboard(dx + dy > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                return
            }
            if (dy === 0)
                return
            view.jumpTo(flick.contentY + dy * (view.itemHeight + Theme.tokens.spaceMd))
        }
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

    // The page colour left of the scrolled content, where no header or card reaches.
    Rectangle {
        visible: flick.visible
        width: view.padding
        height: parent.height
        color: Theme.surface
    }

    Flickable {
        id: flick
        objectName: "proxiesList"
        anchors.fill: parent
        visible: view.model !== null && view.model.count > 0
        clip: true
        contentHeight: (view.model ? view.model.contentExtent : 0) + 2 * view.padding
        boundsBehavior: Flickable.StopAtBounds
        onContentYChanged: view.placeEntries()
        onHeightChanged: view.placeEntries()
        T.ScrollBar.vertical: CommonScrollBar { trackVisible: true; thumbVisible: true }

        NumberAnimation {
            id: slide
            target: flick
            property: "contentY"
            duration: 300
            easing.type: Easing.InQuad
        }

        Item {
            width: flick.width
            height: flick.contentHeight
            property var host: view

            // The page colour where no card lies: the top and bottom margins (and below a short
            // list), and under each header's row with the gap after it (its rounded corners blend
            // over it); the cards paint the space beside and below them, the strip on the left
            // lies outside the scrolled content. The page leaves its own fill out under the list.
            Rectangle {
                width: parent.width
                height: view.padding
                color: Theme.surface
            }
            Rectangle {
                y: flick.contentHeight - view.padding
                width: parent.width
                height: view.padding + Math.max(0, flick.height - flick.contentHeight)
                color: Theme.surface
            }
            Repeater {
                model: view.places ? view.places.headers : null
                Rectangle {
                    required property bool shown
                    required property real entryTop
                    readonly property var frame: parent
                    readonly property var host: frame ? frame.host : null
                    visible: shown
                    y: host ? host.padding + entryTop : 0
                    width: host ? host.width : 0
                    height: host ? host.headerHeight + Theme.tokens.spaceMd : 0
                    color: Theme.surface
                }
            }
            Repeater {
                model: view.places ? view.places.headers : null
                ProxyGroupHeader {
                    required property bool shown
                    required property real entryTop
                    required groupName
                    required groupType
                    required groupIcon
                    required selectedName
                    required unfolded
                    covered: host !== null && host.pinned.currentIndex >= 0 && host.pinned.groupName === groupName
                    // What the places read (a delegate sees only its own scope).
                    readonly property var frame: parent
                    readonly property var host: frame ? frame.host : null
                    visible: shown
                    x: host ? host.padding : 0
                    y: host ? host.padding + entryTop : 0
                    width: host ? host.width - 2 * host.padding : 0
                    height: host ? host.headerHeight : 0
                    screen: host ? host.screen : null
                    iconStyle: host && host.screen ? host.screen.iconStyle : "standard"
                    backdrop: Theme.surface
                    onToggle: name => host.toggle(name)
                    onLocate: name => host.locate(name)
                }
            }
            Repeater {
                id: cardPlaces
                model: view.places ? view.places.cards : null
                ProxyCard {
                    id: placed
                    required property bool shown
                    required property real entryTop
                    required property int column
                    required property bool rowEnd
                    required groupName
                    required groupType
                    readonly property var frame: parent
                    readonly property var host: frame ? frame.host : null
                    visible: shown
                    x: host ? Math.round(host.columnLeft(column)) : 0
                    y: host ? host.padding + entryTop : 0
                    width: host ? Math.round(host.columnLeft(column) + host.cardWidth) - x : 0
                    height: host ? host.itemHeight : 0
                    screen: host ? host.screen : null
                    cardType: host && host.screen ? host.screen.cardType : "expand"
                    testAccount: host && host.screen ? host.screen.testAccount : false
                    // The card lies on the page's own colour and paints it up to the next card
                    // (after a row's last card up to the view's edge) and in the gap below.
                    backdrop: Theme.surface
                    spaceRight: host ? (rowEnd ? host.width : Math.round(host.columnLeft(column + 1))) - x - width : 0
                    spaceBelow: Theme.tokens.spaceMd
                    onStepRequested: (dx, dy) => host.stepFrom(placed, dx, dy)
                }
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
            y: view.places ? -view.places.pinnedOffset : 0
            width: parent.width
            height: view.padding + view.headerHeight + Theme.tokens.spaceMd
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
                backdrop: Theme.surface
                onToggle: name => view.toggle(name)
                onLocate: name => view.locate(name)
            }
        }
    }

    Component.onCompleted: view.placeEntries()
    // The page hands the screen over after loading the layout: the places learn the viewport
    // only then, or the first switch to this layout would show no entries until a resize.
    onPlacesChanged: view.placeEntries()
}
