import QtQuick
import QtQuick.Templates as T
import Orvane.Theme

T.TabBar {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, contentHeight + topPadding + bottomPadding)

    contentItem: ListView {
        model: control.contentModel
        currentIndex: control.currentIndex
        spacing: control.spacing
        orientation: ListView.Horizontal
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.AutoFlickIfNeeded
        snapMode: ListView.SnapToItem
        highlightMoveDuration: 250
        highlightResizeDuration: 0
        highlightFollowsCurrentItem: true
        // The view keeps the current tab this far from its ends itself, rather than through a
        // highlight range: while the bar is built its width follows its implicit width, and the
        // range, applied in that passing width, left the tabs scrolled (the first tab cut while
        // current) and re-applied that scroll whenever the view laid out again.
        highlightRangeMode: ListView.NoHighlightRange
        readonly property real keep: 48
        property bool placed: false

        // Where the view shows the current tab whole, at least `keep` from either end where the
        // room allows, moving as little as it can and never past either end; when every tab fits,
        // the start.
        function currentTarget() {
            const item = currentItem
            let x = contentX
            if (item) {
                const margin = Math.max(0, Math.min(keep, (width - item.width) / 2))
                if (item.x + item.width > x + width - margin)
                    x = item.x + item.width - width + margin
                if (item.x < x + margin)
                    x = item.x - margin
            }
            return Math.max(originX, Math.min(x, originX + Math.max(0, contentWidth - width)))
        }
        // At once for a new width or a new set of tabs.
        function placeCurrent() {
            follow.stop()
            contentX = currentTarget()
            placed = currentItem !== null && width > 0
        }
        // The tabs' own summed widths: the view's content width is an estimate that moves as
        // the view scrolls, and following it would feed the placement back into itself.
        readonly property real tabsWidth: control.contentWidth
        onWidthChanged: placeCurrent()
        onTabsWidthChanged: placeCurrent()
        // A new current tab slides into view once the bar has been placed.
        onCurrentItemChanged: {
            if (!placed) {
                placeCurrent()
                return
            }
            follow.to = currentTarget()
            follow.restart()
        }
        // (No ids inside: the content item is a deferred property.)
        readonly property NumberAnimation follow: NumberAnimation {
            target: control.contentItem
            property: "contentX"
            duration: 250
            easing.type: Easing.OutCubic
        }
        highlight: Item {
            z: 2
            Rectangle {
                objectName: "indicator"
                height: 3
                radius: 1.5
                width: parent.width
                y: parent.height - height
                color: Theme.tokens.tabIndicator
            }
        }
    }

    background: Rectangle {
        objectName: "background"
        implicitHeight: Theme.tokens.controlHeight
        color: Theme.surface
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.surfaceContainerHighest
        }
    }
}
