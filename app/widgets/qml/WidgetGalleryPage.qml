// The page of the widget gallery (see WidgetGallery): every component, and rows that open the
// list and map editing pages, the dialogs, a sheet and a page.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls

CommonScaffold {
    id: page
    objectName: "WidgetGalleryPage"
    property Component sheetContent: Component {
        AdaptiveSheetScaffold {
            title: "Sheet"
            implicitWidth: 320
            Column {
                width: parent ? parent.width : 0
                ListItem { width: parent.width; title: "Inside a sheet"; subtitle: "A row"; delegateKind: "switch"; switchChecked: true }
            }
        }
    }
    property Component detailPage: Component {
        CommonScaffold {
            title: "Detail"
            NullStatus { anchors.fill: parent; label: "No data"; illustration: "profile" }
        }
    }
    title: "Widgets"
    loading: true
    actions: [
        IconButton { iconName: "refresh" },
        CommonPopupBox {
            id: popupBox
            objectName: "galleryPopupBox"
            items: [
                { label: "Edit", icon: "edit", action: () => {} },
                { label: "Disabled" },
                { label: "More", subItems: [ { label: "Deeper", action: () => {} } ] },
                { label: "Delete", danger: true, action: () => {} }
            ]
            IconButton { iconName: "more_vert"; onClicked: popupBox.open() }
        }
    ]
    floatingActionButton: CommonFloatingActionButton { iconName: "add"; label: "Add" }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 96
        clip: true
        Column {
            id: column
            x: Theme.tokens.spaceXl
            width: flick.width - Theme.tokens.spaceXxxl
            spacing: Theme.tokens.spaceLg

            ListHeader { width: parent.width; title: "List items"; isFirst: true }
            Rectangle {
                width: parent.width
                height: rows.height
                radius: 18
                color: Theme.surfaceContainerLow
                Column {
                    id: rows
                    width: parent.width
                    ListItem { width: parent.width; title: "Switch row"; subtitle: "Tap anywhere toggles"; delegateKind: "switch"; switchChecked: true }
                    ListItem { width: parent.width; title: "Input row"; subtitle: "7890"; delegateKind: "input"; value: "7890" }
                    ListItem { width: parent.width; title: "Options row"; subtitle: "rule"; delegateKind: "options"; options: ["rule", "global", "direct"]; value: "rule" }
                    ListItem { width: parent.width; title: "Open row"; delegateKind: "open"; page: page.detailPage }
                    ListItem { width: parent.width; title: "Radio row"; delegateKind: "radio"; radioChecked: true }
                    ListItem {
                        objectName: "galleryListPageRow"
                        width: parent.width
                        title: "List page"
                        subtitle: "Bypass domains"
                        delegateKind: "open"
                        page: Routes.url("ListInputPage")
                        pageProperties: ({ title: "Bypass domains", items: ["localhost", "*.local", "127.*", "10.*", "192.168.*"] })
                    }
                    ListItem {
                        objectName: "galleryMapPageRow"
                        width: parent.width
                        title: "Map page"
                        subtitle: "Hosts"
                        delegateKind: "open"
                        page: Routes.url("MapInputPage")
                        pageProperties: ({ title: "Hosts", items: [{ key: "router.lan", value: "192.168.1.1" },
                                                                   { key: "nas.lan", value: "192.168.1.20" }] })
                    }
                }
            }

            ListHeader { width: parent.width; title: "Cards" }
            Flow {
                width: parent.width
                spacing: Theme.tokens.spaceLg
                CommonCard { width: 220; headerLabel: "Plain card"; headerIcon: "star"; Text { textFormat: Text.PlainText; x: 16; text: "Selected: no"; color: Theme.onSurfaceVariant; bottomPadding: Theme.tokens.spaceXl } }
                CommonCard { width: 220; selected: true; headerLabel: "Selected"; Text { textFormat: Text.PlainText; x: 16; text: "Plain, selected"; color: Theme.onSecondaryContainer; bottomPadding: Theme.tokens.spaceXl } }
                CommonCard { width: 220; type: "filled"; headerLabel: "Filled card with a long label that is cut"; Text { textFormat: Text.PlainText; x: 16; text: "Filled"; color: Theme.onSurfaceVariant; bottomPadding: Theme.tokens.spaceXl } }
                SettingInfoCard { label: "Setting"; icon: "settings" }
                SettingTextCard { label: "Text card"; selected: true }
            }
            Row {
                spacing: Theme.tokens.spaceLg
                CommonChip { text: "Action chip"; iconName: "star" }
                CommonChip { text: "Delete chip"; type: "delete" }
                SelectIcon {}
                CommonTargetIcon { size: Theme.tokens.iconSize }
                EmojiText { plainText: "\uD83C\uDDEF\uD83C\uDDF5 Tokyo 01"; color: Theme.onSurface; font: Theme.bodyMedium.font }
            }
            SubscriptionInfoView {
                width: Math.min(parent.width, 360)
                info: ({ upload: 1073741824, download: 3221225472, total: 10737418240, expire: 1893456000 })
            }

            ListHeader { width: parent.width; title: "Charts and grid" }
            MasonryGrid {
                width: parent.width
                crossAxisCount: width < 600 ? 4 : 12
                mainAxisSpacing: Theme.tokens.spaceLg
                crossAxisSpacing: Theme.tokens.spaceLg
                CommonCard {
                    MasonryGrid.crossAxisCellCount: 8
                    implicitHeight: 140
                    headerLabel: "Network speed"
                    LineChart { x: 16; width: parent.width - 32; height: 80; color: Theme.primary
                                points: [[0, 3], [1, 8], [2, 5], [3, 12], [4, 9], [5, 14], [6, 7]] }
                }
                CommonCard {
                    MasonryGrid.crossAxisCellCount: 4
                    implicitHeight: 140
                    headerLabel: "Traffic"
                    DonutChart { anchors.horizontalCenter: parent.horizontalCenter; width: 80; height: 80
                                 segments: [ { value: 300, color: Theme.primary }, { value: 1200, color: Theme.tertiary } ] }
                }
                CommonCard { MasonryGrid.crossAxisCellCount: 4; implicitHeight: 80; headerLabel: "Span 4" }
                CommonCard { MasonryGrid.crossAxisCellCount: 8; implicitHeight: 100; headerLabel: "Span 8" }
            }

            ListHeader { width: parent.width; title: "Routes" }
            Flow {
                width: parent.width
                spacing: Theme.tokens.spaceLg
                FilledButton { text: "Open sheet"; onClicked: page.BaseNavigator.openSheet(page.sheetContent) }
                TonalButton { text: "Open dialog"; onClicked: page.BaseNavigator.openDialog(Routes.url("InputDialog"), { title: "Name", value: "Orvane" }) }
                OutlinedButton { text: "Push page"; onClicked: page.BaseNavigator.push(page.detailPage) }
                TonalButton {
                    text: "Options dialog"
                    onClicked: page.BaseNavigator.openDialog(Routes.url("OptionsDialog"), {
                        title: "Port", value: 7890,
                        options: Array.from({ length: 40 }, (_, i) => 7870 + i)
                    })
                }
            }
            Row {
                spacing: Theme.tokens.spaceXs
                CommonMinIconButtonTheme {
                    Row {
                        spacing: Theme.tokens.spaceXxs
                        IconButton { objectName: "galleryCompactIcon"; tonal: true; iconName: "replay" }
                        IconButton { iconName: "close" }
                    }
                }
                CommonMinFilledButtonTheme {
                    Row {
                        spacing: Theme.tokens.spaceXs
                        FilledButton { objectName: "galleryCompactFilled"; text: "Select all" }
                        TonalButton { text: "Add" }
                    }
                }
            }
            Flow {
                width: parent.width
                spacing: Theme.tokens.spaceLg
                Repeater {
                    model: ["proxy", "data", "profile", "script", "rule"]
                    EmptyIllustration {
                        required property string modelData
                        kind: modelData
                        width: 120
                        height: 120
                    }
                }
            }
            Item {
                width: parent.width
                height: 320
                NullStatus { anchors.fill: parent; label: "No data"; illustration: "proxy" }
            }
        }
    }
}
