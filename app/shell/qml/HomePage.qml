pragma ComponentBehavior: Bound
// The top-level pages in a page view, with a side rail on laptop and desktop widths and a bottom
// bar on narrow windows.
import QtQuick
import QtQuick.Layouts
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n
import Orvane.Widgets
import Orvane.Shell

Item {
    id: home
    objectName: "HomePage"

    readonly property bool isMobile: width <= 600
    readonly property var labels: Shell.navigationLabels
    readonly property int currentIndex: Math.max(0, labels.indexOf(Shell.pageLabel))

    function iconFor(label) {
        switch (label) {
        case "dashboard": return "space_dashboard"
        case "proxies": return "public"
        case "profiles": return "folder"
        default: return "construction"
        }
    }
    function labelText(label) {
        // The name itself when no catalog has the key.
        return L10n.localeName.length >= 0 ? L10n.text(label) : label
    }

    // Back: a sub-page open in the current page's navigator closes first; otherwise the
    // controller's back-or-exit. The home page itself is never popped.
    function handleBack() {
        const slot = pages.itemAt(home.currentIndex) as PageSlot
        const navigator = slot ? slot.navigator : null
        if (navigator && navigator.depth > 1)
            navigator.back()
        else
            Shell.backOrExit()
        return true
    }
    Shortcut {
        sequence: "Alt+Left"
        onActivated: home.handleBack()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            id: sideBar
            objectName: "AppSidebarContainer"
            visible: !home.isMobile
            Layout.fillHeight: true
            Layout.preferredWidth: visible ? (Shell.showLabel ? 200 : 80) : 0

            ColumnLayout {
                anchors.fill: parent
                anchors.topMargin: Theme.tokens.spaceMd
                anchors.bottomMargin: Theme.tokens.spaceMd
                spacing: Theme.tokens.spaceMd

                AppIcon {
                    Layout.alignment: Qt.AlignHCenter
                }
                Flickable {
                    id: rail
                    objectName: "navigationRail"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    contentHeight: railColumn.height
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds

                    Column {
                        id: railColumn
                        width: rail.width
                        spacing: Theme.tokens.spaceXs
                        Repeater {
                            model: home.labels
                            delegate: Rectangle {
                                id: destination
                                required property string modelData
                                required property int index
                                objectName: "railDestination_" + modelData
                                property bool selected: index === home.currentIndex
                                x: Theme.tokens.spaceMd
                                width: railColumn.width - Theme.tokens.spaceXl
                                height: Shell.showLabel ? Theme.tokens.controlHeight : Theme.tokens.controlHeightLarge
                                radius: Theme.tokens.radiusXlMinus
                                color: selected ? Theme.secondaryContainer : "transparent"
                                Row {
                                    anchors.verticalCenter: parent.verticalCenter
                                    x: Shell.showLabel ? 16 : (destination.width - railIcon.width) / 2
                                    spacing: Theme.tokens.spaceLg
                                    Icon {
                                        id: railIcon
                                        name: home.iconFor(destination.modelData)
                                        size: Theme.tokens.navigationBarIconSize
                                        color: destination.selected ? Theme.onSecondaryContainer : Theme.onSurfaceVariant
                                    }
                                    Text {
                                        objectName: "railLabel"
                                        textFormat: Text.PlainText
                                        visible: Shell.showLabel
                                        width: destination.width - 64
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: home.labelText(destination.modelData)
                                        color: destination.selected ? Theme.onSecondaryContainer : Theme.onSurfaceVariant
                                        font: Theme.labelLarge.font
                                        elide: Text.ElideRight
                                    }
                                }
                                PressArea {
                                    anchors.fill: parent
                                    radius: destination.radius
                                    cursorShape: Qt.ArrowCursor
                                    text: home.labelText(destination.modelData)
                                    Accessible.role: Accessible.PageTab
                                    Accessible.checkable: true
                                    Accessible.checked: destination.selected
                                    onClicked: Shell.toPage(destination.modelData)
                                }
                            }
                        }
                    }
                }
                IconButton {
                    objectName: "showLabelButton"
                    Layout.alignment: Qt.AlignHCenter
                    iconName: "menu"
                    text: L10n.showLabels
                    Accessible.checkable: true
                    Accessible.checked: Shell.showLabel
                    iconSize: Theme.tokens.iconSizeLg
                    onClicked: Shell.toggleShowLabel()
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            Item {
                id: pageView
                objectName: "pageView"
                // The rest of the application knows the content's width as the view's minus this.
                readonly property real sideWidth: Math.max(0, home.width - width)
                onSideWidthChanged: Shell.reportSideWidth(sideWidth)
                Component.onCompleted: Shell.reportSideWidth(sideWidth)
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true

                property bool animate: false
                property int shownIndex: home.currentIndex
                onShownIndexChanged: {
                    // Animated only on the mobile layout with the setting on; a jump elsewhere.
                    animate = home.isMobile && Shell.animateToPage
                    strip.x = -shownIndex * pageView.width
                }
                onWidthChanged: {
                    animate = false
                    strip.x = -shownIndex * pageView.width
                }

                // Side by side by their own x, not in a Row: a Row closes the gap of a hidden page.
                Item {
                    id: strip
                    height: pageView.height
                    Behavior on x {
                        enabled: pageView.animate
                        NumberAnimation { id: slide; duration: 300; easing.type: Easing.OutCubic }
                    }
                    Repeater {
                        id: pages
                        // Row by row: a tab that comes or goes leaves the other pages as they are.
                        model: Shell.navigationModel
                        delegate: PageSlot {
                            id: pageSlot
                            required property int index
                            x: index * pageView.width
                            width: pageView.width
                            height: pageView.height
                            // Only the page on the screen (and the one sliding out) is shown: a screen
                            // reader would otherwise read every page kept beside it.
                            visible: pageSlot.current || slide.running
                            title: home.labelText(pageSlot.label)
                            mobile: home.isMobile
                            current: index === home.currentIndex
                        }
                    }
                }
            }

            Rectangle {
                id: bottomBar
                objectName: "bottomNavigationBar"
                visible: home.isMobile
                Layout.fillWidth: true
                Layout.preferredHeight: visible ? 80 : 0
                color: Theme.surfaceContainer

                Row {
                    anchors.fill: parent
                    Repeater {
                        model: home.labels
                        delegate: Item {
                            id: tab
                            required property string modelData
                            required property int index
                            objectName: "bottomDestination_" + modelData
                            width: bottomBar.width / Math.max(1, home.labels.length)
                            height: bottomBar.height
                            property bool selected: index === home.currentIndex
                            Rectangle {
                                id: pill
                                anchors.horizontalCenter: parent.horizontalCenter
                                y: Theme.tokens.spaceLg
                                width: 64
                                height: Theme.tokens.controlHeightCompact
                                radius: Theme.tokens.radiusLg
                                color: tab.selected ? Theme.secondaryContainer : "transparent"
                                Icon {
                                    anchors.centerIn: parent
                                    name: home.iconFor(tab.modelData)
                                    size: Theme.tokens.navigationBarIconSize
                                    color: tab.selected ? Theme.onSecondaryContainer : Theme.onSurfaceVariant
                                }
                            }
                            Text {
                                objectName: "bottomLabel"
                                textFormat: Text.PlainText
                                anchors { top: pill.bottom; topMargin: Theme.tokens.spaceXs; horizontalCenter: parent.horizontalCenter }
                                width: tab.width - Theme.tokens.spaceMd
                                horizontalAlignment: Text.AlignHCenter
                                text: home.labelText(tab.modelData)
                                color: tab.selected ? Theme.onSurface : Theme.onSurfaceVariant
                                font: Theme.labelMedium.font
                                elide: Text.ElideRight
                            }
                            PressArea {
                                anchors.fill: parent
                                radius: Theme.tokens.radiusLg
                                cursorShape: Qt.ArrowCursor
                                text: home.labelText(tab.modelData)
                                Accessible.role: Accessible.PageTab
                                Accessible.checkable: true
                                Accessible.checked: tab.selected
                                onClicked: Shell.toPage(tab.modelData)
                            }
                        }
                    }
                }
            }
        }
    }
}
