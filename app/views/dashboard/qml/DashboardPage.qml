// The dashboard: start and stop, outbound mode, line, plan and connection figures, in a simple
// layout around a large start button or in the professional card grid.
import QtQuick
import QtQuick.Templates as T
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n
import Orvane.Dashboard

CommonScaffold {
    id: page
    // Fixed texts: the product's own Chinese texts, shown as they are in every language.
    readonly property string toSimpleTip: FixedTexts.dashboardToSimpleTip
    readonly property string toProfessionalTip: FixedTexts.dashboardToProfessionalTip
    objectName: "DashboardView"

    property string label
    readonly property alias model: vm
    title: L10n.dashboard

    DashboardViewModel {
        id: vm
        onChanged: vm.syncAnnouncement()
    }
    readonly property bool professional: vm.professional
    onProfessionalChanged: page.loadLayout()
    onWidthChanged: if (layoutLoader.item && page.professional) layoutLoader.item.columns = vm.columns(page.width)
    Connections {
        target: vm
        function onChanged() {
            if (layoutLoader.item && page.professional)
                layoutLoader.item.cards = vm.cards
        }
    }
    function loadLayout() {
        if (page.professional)
            layoutLoader.setSource("ProfessionalLayout.qml", { cards: vm.cards, columns: vm.columns(page.width) })
        else
            layoutLoader.setSource("SimpleLayout.qml")
    }
    Component.onCompleted: {
        page.loadLayout()
        vm.syncAnnouncement()
    }
    // After the first frame.
    Timer {
        interval: 0
        running: true
        onTriggered: vm.firstFrame()
    }

    function openVipPage() {
        // Compared with "" rather than through .length: the compiled form of a length lookup on
        // this untyped value crashed.
        const source = vm.vipPageSource()
        if (source !== "")
            page.BaseNavigator.push(source)
    }
    function openAnnouncement() {
        const dialog = vm.announcementDialog()
        page.BaseNavigator.openDialog(Routes.url("AnnouncementDialog"),
                                                { title: dialog.title, body: dialog.content, button: dialog.button },
                                                result => vm.announcementClosed(result === true))
    }

    titleItem: Component {
        Row {
            spacing: Theme.tokens.spaceSm
            Text {
                objectName: "dashboardTitle"
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.dashboard
                elide: Text.ElideRight
                font: Theme.titleLarge.font
                color: Theme.onSurface
            }
            DdnsStatusIndicator {
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    actions: [
        CoreStatusChip {
            status: vm.coreStatus
            shown: vm.coreChipVisible
            onPressed: vm.restartCore()
        },
        TextButton {
            objectName: "buyNowAction"
            text: L10n.cloudBuyNow
            onClicked: page.openVipPage()
        },
        IconButton {
            id: layoutSwitch
            objectName: "layoutSwitch"
            iconName: vm.professional ? "compare_arrows" : "swap_horiz"
            text: layoutSwitchTip.text
            onClicked: vm.switchLayout()
            ToolTip {
                id: layoutSwitchTip
                objectName: "layoutSwitchTip"
                // Below the button: above it the tip covered the window's title-bar buttons.
                y: layoutSwitch.height + 4
                visible: layoutSwitch.hovered
                text: vm.professional ? page.toSimpleTip : page.toProfessionalTip
            }
        }
    ]
    floatingActionButton: [
        StartButton {
            visible: vm.professional && model.shown
            simpleStyle: false
        }
    ]

    Flickable {
        id: scroller
        objectName: "dashboardScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + (vm.professional ? Theme.tokens.fabClearance : Theme.tokens.spaceXxl)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        T.ScrollBar.vertical: CommonScrollBar {}

        Column {
            id: column
            x: Theme.tokens.spaceXl
            width: scroller.width - Theme.tokens.spaceXxxl
            topPadding: Theme.tokens.spaceMd

            AnnouncementStrip {
                width: parent.width
                visible: vm.announcementVisible
                text: vm.announcementText
                unread: vm.announcementUnread
                onTapped: page.openAnnouncement()
            }
            Item { width: 1; height: vm.announcementVisible ? Theme.tokens.spaceLg : 0 }
            ShopDetailSection {
                width: parent.width
                model: vm
                onBuyNow: page.openVipPage()
            }
            Loader {
                id: layoutLoader
                width: parent.width
            }
        }
    }
}
