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
    objectName: "DashboardView"

    property string label
    readonly property alias model: vm
    title: L10n.dashboard

    DashboardViewModel {
        id: vm
        onChanged: Qt.callLater(vm.syncAnnouncement)
    }
    Component.onCompleted: {
        vm.syncAnnouncement()
        Qt.callLater(vm.firstFrame)
    }

    function openVipPage() {
        const source = vm.vipPageSource()
        if (source.length > 0)
            page.BaseNavigator.navigator.push(source)
    }
    function openAnnouncement() {
        const dialog = vm.announcementDialog()
        page.BaseNavigator.navigator.openDialog(Qt.resolvedUrl("AnnouncementDialog.qml"),
                                                { title: dialog.title, content: dialog.content, button: dialog.button },
                                                result => vm.announcementClosed(result === true))
    }

    titleItem: Component {
        Row {
            spacing: 6
            Text {
                objectName: "dashboardTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.dashboard
                elide: Text.ElideRight
                font: Theme.titleLarge.font
                color: Theme.onSurface
            }
            DdnsStatusIndicator {
                anchors.verticalCenter: parent.verticalCenter
                visible: vm.ddnsEnabled
                color: vm.ddnsColor
                onTapped: vm.ddnsTapped()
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
            glyph: vm.professional ? "\u21C6" : "\u21C4"
            onClicked: vm.switchLayout()
            ToolTip {
                objectName: "layoutSwitchTip"
                visible: layoutSwitch.hovered
                text: vm.professional ? "切换到简洁版" : "切换到专业版"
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
        contentHeight: column.height + (vm.professional ? 88 : 24)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        T.ScrollBar.vertical: CommonScrollBar {}

        Column {
            id: column
            x: 16
            width: scroller.width - 32
            topPadding: 8

            AnnouncementStrip {
                width: parent.width
                visible: vm.announcementVisible
                text: vm.announcementText
                unread: vm.announcementUnread
                onTapped: page.openAnnouncement()
            }
            Item { width: 1; height: vm.announcementVisible ? 12 : 0 }
            ShopDetailSection {
                width: parent.width
                model: vm
                onBuyNow: page.openVipPage()
            }
            Loader {
                objectName: vm.professional ? "professionalLayout" : "simpleLayout"
                width: parent.width
                sourceComponent: vm.professional ? professional : simple
            }
        }
    }

    Component {
        id: simple
        Column {
            width: column.width
            Item { width: 1; height: 24 }
            StartButton {
                anchors.horizontalCenter: parent.horizontalCenter
                simpleStyle: true
            }
            Item { width: 1; height: 16 }
            Row {
                width: parent.width
                spacing: 12
                OutboundModeV2 { width: (parent.width - 12) / 2 }
                LineSelectCard { width: (parent.width - 12) / 2 }
            }
            Item { width: 1; height: 12 }
            Row {
                width: parent.width
                spacing: 12
                NetworkDetection { width: (parent.width - 12) / 2 }
                NetworkSpeed { width: (parent.width - 12) / 2; compact: true }
            }
        }
    }
    Component {
        id: professional
        Column {
            width: column.width
            Item { width: 1; height: 16 }
            MasonryGrid {
                objectName: "dashboardGrid"
                width: parent.width
                height: contentHeight
                crossAxisCount: vm.columns(page.width)
                mainAxisSpacing: Dashboard.spacing()
                crossAxisSpacing: Dashboard.spacing()
                Repeater {
                    model: vm.cards
                    delegate: Loader {
                        id: cell
                        required property string modelData
                        objectName: "card_" + modelData
                        MasonryGrid.crossAxisCellCount: modelData === "networkSpeed" || modelData === "outboundModeV2" ? 8 : 4
                        source: {
                            switch (modelData) {
                            case "networkSpeed": return "NetworkSpeed.qml"
                            case "outboundModeV2": return "OutboundModeV2.qml"
                            case "outboundMode": return "OutboundMode.qml"
                            case "trafficUsage": return "TrafficUsage.qml"
                            case "networkDetection": return "NetworkDetection.qml"
                            case "tunButton": return "QuickOptionCard.qml"
                            case "systemProxyButton": return "QuickOptionCard.qml"
                            case "intranetIp": return "IntranetIP.qml"
                            case "memoryInfo": return "MemoryInfo.qml"
                            }
                            return ""
                        }
                        onLoaded: {
                            if (modelData === "systemProxyButton")
                                item.kind = "systemProxy"
                            item.width = Qt.binding(() => cell.width)
                            item.height = Qt.binding(() => cell.height)
                        }
                    }
                }
            }
        }
    }
}
