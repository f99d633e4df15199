// One group's page of the tab layout: its cards in a grid of fixed row height, scroll position
// remembered per profile and group for the life of the process.
import QtQuick
import Orvane.Proxies
import QtQuick.Templates as T
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls

Item {
    id: page
    objectName: "ProxyGroupView"

    property var viewModel: null
    property var screen: null
    property string groupName: ""
    property string groupType: "Selector"
    // Whether the page is on the screen. A page off it holds no cards: the pages view keeps pages
    // it no longer shows (with a big profile, a page for every group), each with a screenful.
    property bool shown: true
    readonly property var model: screen ? screen.gridModel(groupName) : null
    readonly property int columns: screen ? Math.max(1, screen.columns) : 2
    readonly property real itemHeight: screen ? screen.itemHeight : 100
    readonly property string storageKey: (screen ? screen.profileKey : "null") + "_proxiesTabList_" + groupName
    readonly property real maxExtent: Math.max(0, grid.contentHeight + grid.topMargin + grid.bottomMargin - grid.height)

    // The grid takes the cards while the page shows, at the position its group had; only a grid
    // holding them stores its moves (taking the cards or dropping them moves it too).
    property bool ready: false
    function takeCards() {
        const wanted = page.shown ? page.model : null
        if (!page.ready || grid.model === wanted)
            return
        grid.holding = false
        grid.model = wanted
        if (wanted === null)
            return
        if (page.viewModel)
            grid.contentY = page.viewModel.storedScroll(page.storageKey) - grid.topMargin
        grid.holding = true
    }
    onShownChanged: takeCards()
    onModelChanged: takeCards()
    Component.onCompleted: {
        page.ready = true
        page.takeCards()
    }

    // Scrolls to the group's selected card (nothing when the grid does not scroll).
    function scrollToSelected() {
        if (!page.screen || page.maxExtent <= 0)
            return
        const target = Math.min(page.screen.gridLocateTarget(page.groupName), page.maxExtent)
        locate.to = target - grid.topMargin
        locate.restart()
    }

    GridView {
        id: grid
        objectName: "proxyGrid"
        anchors.fill: parent
        clip: true
        topMargin: Theme.tokens.spaceXl
        bottomMargin: Theme.tokens.spaceXl
        leftMargin: Theme.tokens.spaceXl
        rightMargin: Theme.tokens.spaceMd
        cellWidth: (width - leftMargin - rightMargin) / page.columns
        cellHeight: page.itemHeight + Theme.tokens.spaceMd
        model: null
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        cacheBuffer: 0
        // What the cells read, through the view (a delegate sees only its own scope).
        property var screen: page.screen
        property string groupName: page.groupName
        property string groupType: page.groupType
        property real itemHeight: page.itemHeight
        property int columns: page.columns
        // The card `index` takes the keyboard, brought into view first (arrow keys over the cards).
        function focusCard(index, reason) {
            if (index < 0 || index >= count)
                return
            positionViewAtIndex(index, GridView.Contain)
            const card = itemAtIndex(index) as ProxyCard
            if (card)
                card.takeKeyboard(reason)
        }
        delegate: ProxyCard {
            required property int index
            readonly property var host: GridView.view
            // The cell's gap lies right of and below the card.
            width: host.cellWidth - Theme.tokens.spaceMd
            height: host.itemHeight
            screen: host.screen
            groupName: host.groupName
            groupType: host.groupType
            cardType: host.screen ? host.screen.cardType : "expand"
            testAccount: host.screen ? host.screen.testAccount : false
            onStepRequested: (dx, dy) => {
                const delta = dx + dy * host.columns
                host.focusCard(index + delta, delta > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason)
            }
        }
        property bool holding: false
        onContentYChanged: if (holding && page.viewModel) page.viewModel.storeScroll(page.storageKey, contentY + topMargin)

        T.ScrollBar.vertical: CommonScrollBar { trackVisible: false; thumbVisible: false }

        NumberAnimation {
            id: locate
            target: grid
            property: "contentY"
            duration: 300
            easing.type: Easing.InQuad
        }
    }
}
