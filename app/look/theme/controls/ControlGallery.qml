// Every control of the style on one page, for people to look at (orvane-screen renders it in
// each theme) and for the screen tests to check.
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvane.Theme

Rectangle {
    id: gallery
    objectName: "ControlGallery"
    color: Theme.surface
    implicitWidth: 1200
    implicitHeight: 900

    component Section: Column {
        id: section
        property string title
        spacing: Theme.tokens.spaceMd
        width: parent ? parent.width : 0
        Text {
            textFormat: Text.PlainText
            text: section.title
            font: Theme.titleSmall.font
            color: Theme.onSurfaceVariant
            lineHeight: Measure.titleSmallHeight
            lineHeightMode: Text.FixedHeight
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true

        Column {
            id: column
            x: Theme.tokens.spaceXxl
            y: Theme.tokens.spaceXxl
            width: flick.width - 48
            spacing: 20

            Text {
                textFormat: Text.PlainText
                text: "Controls"
                font: Theme.headlineSmall.font
                color: Theme.onSurface
                lineHeight: Theme.headlineSmall.lineHeight
                lineHeightMode: Text.FixedHeight
            }

            Section {
                title: "Buttons"
                Flow {
                    width: parent.width
                    spacing: Theme.tokens.spaceLg
                    FilledButton { objectName: "FilledButton"; text: "Filled" }
                    TonalButton { objectName: "TonalButton"; text: "Tonal" }
                    TextButton { objectName: "TextButton"; text: "Text" }
                    OutlinedButton { objectName: "OutlinedButton"; text: "Outlined" }
                    IconButton { objectName: "IconButton"; iconName: "star" }
                    FilledButton { objectName: "FilledButtonDisabled"; text: "Disabled"; enabled: false }
                }
            }

            Section {
                title: "Surfaces"
                Flow {
                    width: parent.width
                    spacing: Theme.tokens.spaceXl
                    Rectangle {
                        objectName: "TooltipPreview"
                        width: 180; height: 80
                        color: "transparent"
                        TextButton {
                            id: tipAnchor
                            anchors.bottom: parent.bottom
                            text: "Hover target"
                            ToolTip { objectName: "ToolTip"; visible: true; text: "A tool tip" }
                        }
                    }
                    Item {
                        id: dialogArea
                        width: 320; height: 200
                        Dialog {
                            objectName: "Dialog"
                            parent: dialogArea
                            visible: true
                            modal: false
                            closePolicy: T.Popup.NoAutoClose
                            title: "Dialog title"
                            width: 300
                            Text {
                                textFormat: Text.PlainText
                                text: "Dialog body text"
                                font: Theme.bodyMedium.font
                                color: Theme.onSurfaceVariant
                            }
                            footer: DialogButtonBox {
                                TextButton { text: "Cancel" }
                                TextButton { text: "OK" }
                            }
                        }
                    }
                    Item {
                        id: menuArea
                        width: 160; height: 160
                        Menu {
                            objectName: "Menu"
                            parent: menuArea
                            visible: true
                            closePolicy: T.Popup.NoAutoClose
                            MenuItem { text: "Copy" }
                            MenuItem { text: "Edit" }
                            MenuItem { text: "Delete"; enabled: false }
                        }
                    }
                    Rectangle {
                        objectName: "ScrollPreview"
                        width: 140; height: 120
                        color: Theme.surfaceContainer
                        radius: Theme.tokens.radiusSm
                        Flickable {
                            id: scrollDemo
                            anchors.fill: parent
                            contentHeight: 400
                            clip: true
                            T.ScrollBar.vertical: CommonScrollBar { thumbVisible: true; trackVisible: true }
                        }
                    }
                }
            }
            Section {
                title: "Selection"
                Flow {
                    width: parent.width
                    spacing: Theme.tokens.spaceXl
                    Switch { objectName: "Switch"; checked: true }
                    Switch { objectName: "SwitchOff"; checked: false }
                    CommonCheckBox { objectName: "CommonCheckBox"; checked: true }
                    CommonCheckBox { objectName: "CommonCheckBoxOff"; checked: false }
                }
            }

            Section {
                title: "More selection"
                Flow {
                    width: parent.width
                    spacing: Theme.tokens.spaceXl
                    RadioButton { objectName: "RadioButton"; checked: true; text: "Radio" }
                    RadioButton { objectName: "RadioButtonOff"; text: "Other" }
                    Slider { objectName: "Slider"; value: 0.4; width: 220 }
                }
            }

            Section {
                title: "Text fields"
                Flow {
                    width: parent.width
                    spacing: Theme.tokens.spaceXl
                    OutlinedTextField { objectName: "OutlinedTextField"; label: "Outlined"; text: "127.0.0.1" }
                    FilledTextField { objectName: "FilledTextField"; label: "Filled"; placeholderText: "hint" }
                    ComboBox { objectName: "ComboBox"; model: ["rule", "global", "direct"] }
                }
            }

            Section {
                title: "Tabs and progress"
                TabBar {
                    objectName: "TabBar"
                    width: parent.width
                    TabButton { text: "Proxies" }
                    TabButton { text: "Profiles" }
                    TabButton { text: "Tools" }
                }
                RowLayout {
                    spacing: Theme.tokens.spaceXxl
                    LinearProgress { objectName: "LinearProgress"; value: 0.6; Layout.preferredWidth: 200 }
                    CircularProgress { objectName: "CircularProgress"; value: 0.7 }
                    CircularProgress { objectName: "CircularProgressIndeterminate"; indeterminate: true }
                    CommonCircleLoading { objectName: "CommonCircleLoading" }
                    CommonExpandIcon { objectName: "CommonExpandIcon"; expanded: true }
                }
            }

            Section {
                title: "List tiles"
                Rectangle {
                    width: parent.width
                    implicitHeight: tiles.implicitHeight
                    color: Theme.tokens.cardColor
                    radius: Theme.tokens.cardRadius
                    border.width: Theme.tokens.cardBorderWidth
                    border.color: Theme.tokens.cardBorder
                    clip: true
                    ColumnLayout {
                        id: tiles
                        width: parent.width
                        spacing: 0
                        ListTile {
                            objectName: "ListTile"
                            Layout.fillWidth: true
                            title: "System proxy"
                            subtitle: "Route this computer through the proxy"
                            trailing: Component { Switch { checked: true } }
                        }
                        ListTile {
                            objectName: "ListTileSelected"
                            Layout.fillWidth: true
                            selected: true
                            title: "Selected row"
                            trailing: Component { CommonCheckBox { checked: true } }
                        }
                    }
                }
            }

        }
    }
}
