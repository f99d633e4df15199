// The theme settings: a preview of the resulting colours and typography (with the reset while the
// theme is not the default), the mode, the style preset, pure black and text scaling. Every change
// is stored at once and the application re-themes itself from it.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n
import Orvane.Widgets
import Orvane.Config

BaseScaffold {
    id: pageRoot
    objectName: "ThemeView"
    title: L10n.theme

    ThemePreview { id: preview }
    SettingField { id: modeField; section: "themeSetting"; path: "/themeMode" }
    SettingField { id: primaryField; section: "themeSetting"; path: "/primaryColor" }
    SettingField { id: pureBlackField; section: "themeSetting"; path: "/pureBlack" }
    SettingField { id: scaleEnableField; section: "themeSetting"; path: "/textScale/enable" }
    SettingField { id: scaleField; section: "themeSetting"; path: "/textScale/scale" }

    function handleReset() {
        const nav = pageRoot.BaseNavigator.navigator
        if (!nav)
            return
        nav.openDialog("qrc:/Orvane/Shell/MessageDialog.qml", {
            title: L10n.tip, message: L10n.resetTip, confirmText: L10n.confirm, cancelText: L10n.cancel
        }, answer => { if (answer === true) preview.reset() })
    }

    Flickable {
        id: list
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.DragOverBounds
        clip: true

        Column {
            id: column
            width: list.width

            // ---- preview ----
            ThemeCard {
                objectName: "_ThemePreviewItem"
                label: "主题预览"
                icon: "\u25D0"
                actions: [
                    IconButton {
                        objectName: "themeResetButton"
                        visible: !preview.isDefault
                        width: visible ? 32 : 0
                        height: 32
                        glyph: "\u21BA"
                        iconSize: 20
                        onClicked: pageRoot.handleReset()
                    }
                ]
                Rectangle {
                    objectName: "previewBox"
                    x: 16
                    width: parent.width - 32
                    height: previewColumn.implicitHeight + 24
                    radius: 12
                    color: Theme.withAlpha(Theme.secondaryContainer, 0.03)
                    border.width: 1
                    border.color: Theme.withAlpha(Theme.onSurface, 0.12)
                    Column {
                        id: previewColumn
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 8
                        Row {
                            spacing: 10
                            Repeater {
                                model: [Theme.primary, Theme.secondary, Theme.tertiary, Theme.surface]
                                delegate: Rectangle {
                                    required property color modelData
                                    width: 22
                                    height: 22
                                    radius: 11
                                    color: modelData
                                    border.width: 1
                                    border.color: Theme.withAlpha(Theme.outline, 0.3)
                                }
                            }
                        }
                        Flow {
                            objectName: "colourTexts"
                            width: parent.width
                            spacing: 8
                            Repeater {
                                model: [Theme.primary, Theme.secondary, Theme.tertiary, Theme.surface]
                                delegate: Text {
                                    required property color modelData
                                    text: preview.hex(modelData)
                                    font.family: Theme.labelSmall.font.family
                                    font.pixelSize: Theme.labelSmall.pixelSize
                                    color: Theme.onSurfaceVariant
                                }
                            }
                        }
                        Flow {
                            objectName: "themeChips"
                            width: parent.width
                            spacing: 6
                            Repeater {
                                model: preview.chips
                                delegate: Rectangle {
                                    required property string modelData
                                    required property int index
                                    objectName: "themeChip" + index
                                    width: chipText.implicitWidth + 16
                                    height: chipText.implicitHeight + 8
                                    radius: 8
                                    color: Theme.withAlpha(Theme.secondaryContainer, 0.45)
                                    Text {
                                        id: chipText
                                        objectName: "chipText"
                                        anchors.centerIn: parent
                                        text: modelData
                                        font: Theme.labelSmall.font
                                        color: Theme.onSecondaryContainer
                                    }
                                }
                            }
                        }
                        Text {
                            objectName: "typographyLine"
                            topPadding: 2
                            width: parent.width
                            text: "字体风格：" + preview.typographyName
                            font: Theme.titleSmall.font
                            color: Theme.primary
                            elide: Text.ElideRight
                        }
                        Column {
                            width: parent.width
                            spacing: 0
                            Text {
                                objectName: "sampleLine"
                                width: parent.width
                                text: "The quick brown fox jumps over the lazy dog"
                                font: Theme.titleMedium.font
                                color: Theme.onSurface
                                elide: Text.ElideRight
                            }
                            Text {
                                width: parent.width
                                text: "这是一段主题预览文本"
                                font: Theme.bodySmall.font
                                color: Theme.onSurfaceVariant
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }
            Item { width: 1; height: 16 }

            // ---- mode ----
            ThemeCard {
                objectName: "_ThemeModeItem"
                label: L10n.themeMode
                icon: "\u2600"
                ListView {
                    x: 16
                    width: parent.width - 32
                    height: 56
                    orientation: ListView.Horizontal
                    spacing: 16
                    interactive: contentWidth > width
                    model: [
                        { mode: "system", glyph: "\u25D1", label: L10n.auto_ },
                        { mode: "light", glyph: "\u2600", label: L10n.light },
                        { mode: "dark", glyph: "\u263E", label: L10n.dark }
                    ]
                    delegate: CommonCard {
                        required property var modelData
                        objectName: "ThemeModeItem_" + modelData.mode
                        type: "plain"
                        height: 56
                        width: modeRow.implicitWidth + 32
                        selected: modeField.value === modelData.mode
                        onClicked: modeField.set(modelData.mode)
                        Row {
                            id: modeRow
                            x: 16
                            height: 56
                            spacing: 8
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData.glyph
                                font.pixelSize: 20
                                color: Theme.onSurfaceVariant
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData.label
                                font: Theme.bodyMedium.font
                                color: Theme.onSurface
                            }
                        }
                    }
                }
            }
            Item { width: 1; height: 16 }

            // ---- presets ----
            ThemeCard {
                objectName: "_ThemePresetItem"
                label: "主题风格"
                icon: "\u2740"
                ListView {
                    x: 16
                    width: parent.width - 32
                    height: 56
                    orientation: ListView.Horizontal
                    spacing: 16
                    interactive: contentWidth > width
                    model: preview.presets
                    delegate: CommonCard {
                        required property var modelData
                        required property int index
                        objectName: "_StyleSeedItem" + index
                        type: "filled"
                        height: 56
                        width: presetRow.implicitWidth + 32
                        selected: preview.presetSelected(index, primaryField.value)
                        onClicked: primaryField.set(modelData.seed)
                        Row {
                            id: presetRow
                            x: 16
                            height: 56
                            spacing: 8
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: ({ vintage: "\u2698", sparkle: "\u2727", male: "\u2642", star: "\u2605" })[modelData.icon]
                                font.pixelSize: 20
                                color: Theme.onSurfaceVariant
                            }
                            Text {
                                objectName: "presetLabel"
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData.label
                                font: Theme.bodyMedium.font
                                color: Theme.onSurface
                            }
                        }
                    }
                }
            }
            Item { width: 1; height: 16 }

            // ---- pure black ----
            ListItem {
                objectName: "_PureBlackItem"
                width: parent.width
                leftPadding: 16
                rightPadding: 8
                leading: Component { ConfigGlyph { glyph: "\u25D0" } }
                title: L10n.pureBlackMode
                subtitle: "深色模式下使用纯黑背景"
                delegateKind: "switch"
                switchChecked: pureBlackField.value === true
                onChanged: value => pureBlackField.set(value === true)
            }
            Item { width: 1; height: 16 }

            // ---- text scale ----
            ListItem {
                objectName: "_TextScaleFactorItem"
                width: parent.width
                leftPadding: 16
                rightPadding: 8
                leading: Component { ConfigGlyph { glyph: "Aa"; font.pixelSize: 16 } }
                title: L10n.textScale
                delegateKind: "switch"
                switchChecked: scaleEnableField.value === true
                onChanged: value => scaleEnableField.set(value === true)
            }
            Item {
                x: 16
                width: parent.width - 32
                height: 44 + 8
                DisabledMask {
                    objectName: "textScaleMask"
                    y: 8
                    width: parent.width - percentText.width - 32 - 4
                    height: 44
                    disabled: scaleEnableField.value !== true
                    GappedSlider {
                        id: slider
                        objectName: "textScaleSlider"
                        width: parent.width
                        from: 0.8
                        to: 1.4
                        stepSize: 0
                        value: Number(scaleField.value)
                        enabled: scaleEnableField.value === true
                        onMoved: scaleField.set(value)
                    }
                }
                Text {
                    id: percentText
                    objectName: "textScalePercent"
                    anchors.right: parent.right
                    anchors.rightMargin: 4
                    y: 8 + (44 - height) / 2
                    text: preview.percent(Number(scaleField.value))
                    font: Theme.titleMedium.font
                    color: Theme.onSurface
                }
            }
        }
    }
}
