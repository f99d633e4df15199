// The tab layout: a scrollable tab bar with one tab per shown group, one swipeable grid page per
// group, and a more button over the bar's end while the tabs do not fit. The current profile's
// current group follows the viewed tab, except for groups whose member the kernel picks.
import QtQuick
import Orvane.Proxies
import QtQuick.Templates as T
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n

Item {
    id: view
    objectName: "ProxiesTabView"

    property var viewModel: null
    property var screen: null
    readonly property var names: screen ? screen.groupNames : []
    property var shownNames: []
    // The more button shows while the tabs do not fit the bar with its narrow end padding. Neither
    // side of that rule may depend on the padding the button brings: the tabs' need is the bar's
    // own sum of its tabs' widths (not its list's, which lays out in the padded width), and the
    // room is the header's width, not the bar's (while the bar is being built its width follows
    // its implicit width, which includes the end padding). Otherwise showing the button fed back
    // into the rule: a binding loop.
    readonly property real narrowEndPadding: Theme.tokens.spaceXl
    readonly property bool overflow: tabs.contentWidth > header.width - tabs.leftPadding - narrowEndPadding + 0.5
    readonly property string viewedGroupName: tabs.currentIndex >= 0 && tabs.currentIndex < shownNames.length
                                              ? shownNames[tabs.currentIndex]
                                              : (screen ? screen.currentGroupName : "")

    function sameNames(a, b) {
        if (a.length !== b.length)
            return false
        for (let i = 0; i < a.length; ++i)
            if (a[i] !== b[i])
                return false
        return true
    }
    // A new set of tabs starts at the current group; a change of the current group alone does not
    // move them.
    function syncNames() {
        if (sameNames(view.names, view.shownNames))
            return
        const list = view.names.slice()
        const start = Math.max(0, list.indexOf(view.screen ? view.screen.currentGroupName : ""))
        view.shownNames = list
        if (list.length === 0)
            return
        tabs.currentIndex = start
        pages.positionViewAtIndex(start, ListView.Beginning)
        view.reportViewed(start)
    }
    property int pendingViewed: -1
    // Reported after the frame, as a swipe settles.
    function reportViewed(index) {
        view.pendingViewed = index
        viewedReport.restart()
    }
    Timer {
        id: viewedReport
        interval: 0
        onTriggered: {
            const index = view.pendingViewed
            if (view.screen && index >= 0 && index < view.shownNames.length)
                view.screen.viewGroup(view.shownNames[index])
        }
    }
    function callScroll(page) {
        if (page)
            page.scrollToSelected()
    }
    function groupTypeOf(index) {
        return view.screen && view.screen.groupTypes ? view.screen.groupTypes[index] : "Selector"
    }
    function scrollToGroupSelected() {
        view.callScroll(pages.currentItem)
    }
    // Starts the viewed group's test; false when nothing was started.
    function delayTestCurrentGroup() {
        return view.screen ? view.screen.testGroup(view.viewedGroupName) : false
    }
    function showPicker() {
        view.BaseNavigator.openSheet(picker, { host: view }, function() {}, { scrollControlled: false })
    }
    function pick(name) {
        const index = view.shownNames.indexOf(name)
        if (index < 0)
            return false
        tabs.currentIndex = index
        pages.currentIndex = index
        if (view.screen)
            view.screen.viewGroup(name)
        return true
    }

    onNamesChanged: syncNames()
    Component.onCompleted: syncNames()

    NullStatus {
        objectName: "NullStatus"
        anchors.fill: parent
        visible: view.shownNames.length === 0
        label: L10n.nullTip(L10n.proxies)
        illustration: "proxy"
    }

    Item {
        id: header
        visible: view.shownNames.length > 0
        width: parent.width
        height: Theme.tokens.controlHeight

        TabBar {
            id: tabs
            objectName: "proxiesTabBar"
            anchors.fill: parent
            leftPadding: Theme.tokens.spaceXl
            rightPadding: view.overflow ? Theme.tokens.spaceXxxl : view.narrowEndPadding
            onCurrentIndexChanged: {
                if (pages.currentIndex !== currentIndex)
                    pages.currentIndex = currentIndex
                view.reportViewed(currentIndex)
            }
            Repeater {
                model: view.shownNames
                TabButton {
                    required property string modelData
                    objectName: "tab_" + modelData
                    text: modelData
                    width: implicitWidth
                }
            }
        }
        Rectangle {
            objectName: "moreGroups"
            visible: view.overflow
            anchors.right: parent.right
            height: parent.height - 1
            width: 56
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: Theme.withAlpha(Theme.surface, 0.1) }
                GradientStop { position: 0.1; color: Theme.surface }
            }
            IconButton {
                objectName: "moreGroupsButton"
                text: L10n.proxyGroup
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                iconName: BaseNavigator.navigator && BaseNavigator.navigator.mobile ? "expand_more" : "chevron_right"
                onClicked: view.showPicker()
            }
        }
    }

    ListView {
        id: pages
        objectName: "proxyGroupPages"
        visible: view.shownNames.length > 0
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 250
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: 0
        model: view.shownNames
        onCurrentIndexChanged: if (tabs.currentIndex !== currentIndex) tabs.currentIndex = currentIndex
        property var host: view
        // Whether the pages are between two rest positions (a swipe, or the slide to a picked tab).
        readonly property bool moved: moving || (currentItem !== null && Math.abs(contentX - currentItem.x) > 0.5)
        delegate: ProxyGroupView {
            id: groupPage
            required property string modelData
            required property int index
            readonly property var pagesView: ListView.view
            width: pagesView.width
            height: pagesView.height
            // The current page; while the pages move, every page in view. A page the view let go
            // of (it keeps pages it once laid out, out of sight) is never the current one.
            shown: ListView.isCurrentItem
                   || (pagesView.moved && width > 0 && x + width > pagesView.contentX && x < pagesView.contentX + pagesView.width)
            viewModel: pagesView.host.viewModel
            screen: pagesView.host.screen
            groupName: modelData
            groupType: pagesView.host.groupTypeOf(index)
        }
    }

    Component {
        id: picker
        AdaptiveSheetScaffold {
            id: sheet
            objectName: "groupPicker"
            property var host: null
            title: L10n.proxyGroup
            implicitWidth: Theme.tokens.sheetWidth
            Flickable {
                anchors.fill: parent
                contentHeight: flow.height + Theme.tokens.spaceXxxl
                clip: true
                Flow {
                    id: flow
                    x: Theme.tokens.spaceXl
                    y: Theme.tokens.spaceXl
                    width: parent.width - Theme.tokens.spaceXxxl
                    spacing: Theme.tokens.spaceMd
                    property var host: sheet.host
                    function picked(name) {
                        if (flow.host && flow.host.pick(name))
                            sheet.BaseNavigator.pop()
                    }
                    Repeater {
                        model: flow.host ? flow.host.names : []
                        SettingTextCard {
                            id: choice
                            required property string modelData
                            readonly property var box: parent
                            objectName: "groupPickerCard_" + modelData
                            label: modelData
                            selected: box && box.host && box.host.screen ? modelData === box.host.screen.currentGroupName : false
                            onClicked: box.picked(modelData)
                        }
                    }
                }
            }
        }
    }
}
