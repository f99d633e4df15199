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
    // Fixed texts: the product's own Chinese texts, shown as they are in every language.
    readonly property string previewTitle: FixedTexts.themePreviewTitle
    readonly property string typographyLabel: FixedTexts.themeTypographyLabel
    readonly property string sampleChinese: FixedTexts.themeSampleText
    readonly property string presetTitle: FixedTexts.themePresetTitle
    readonly property string pureBlackSubtitle: FixedTexts.themePureBlackSubtitle
    // Fixed text: the Latin type sample, the same in every language.
    readonly property string sampleLatin: "The quick brown fox jumps over the lazy dog"
    objectName: "ThemeView"
    title: L10n.theme

    ThemePreviewViewModel { id: preview }
    SettingFieldViewModel { id: modeField; section: "themeSetting"; path: "/themeMode" }
    SettingFieldViewModel { id: primaryField; section: "themeSetting"; path: "/primaryColor" }
    SettingFieldViewModel { id: pureBlackField; section: "themeSetting"; path: "/pureBlack" }
    SettingFieldViewModel { id: scaleEnableField; section: "themeSetting"; path: "/textScale/enable" }
    SettingFieldViewModel { id: scaleField; section: "themeSetting"; path: "/textScale/scale" }

    function handleReset() {
        pageRoot.BaseNavigator.openDialog(Routes.url("ConfirmDialog"), {
            title: L10n.tip, message: L10n.resetTip, confirmText: L10n.confirm, cancelText: L10n.cancel
        }, answer => { if (answer === true) preview.reset() })
    }

    Flickable {
        id: list
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + Theme.tokens.spaceXxxl
        boundsBehavior: Flickable.DragOverBounds
        clip: true

        Column {
            id: column
            width: list.width

            // ---- preview ----
            ThemeCard {
                objectName: "_ThemePreviewItem"
                label: pageRoot.previewTitle
                icon: "preview"
                actions: [
                    CommonMinIconButtonTheme {
                        visible: !preview.isDefault
                        width: visible ? implicitWidth : 0
                        IconButton {
                            objectName: "themeResetButton"
                            text: L10n.reset
                            tonal: true
                            iconName: "replay"
                            onClicked: pageRoot.handleReset()
                        }
                    }
                ]
                Rectangle {
                    objectName: "previewBox"
                    x: Theme.tokens.spaceXl
                    width: parent.width - Theme.tokens.spaceXxxl
                    height: previewColumn.implicitHeight + Theme.tokens.spaceXxl
                    radius: Theme.tokens.radiusMd
                    color: Theme.withAlpha(Theme.secondaryContainer, 0.03)
                    border.width: 1
                    border.color: Theme.withAlpha(Theme.onSurface, 0.12)
                    Column {
                        id: previewColumn
                        x: Theme.tokens.spaceLg
                        y: Theme.tokens.spaceLg
                        width: parent.width - Theme.tokens.spaceXxl
                        spacing: Theme.tokens.spaceMd
                        Row {
                            spacing: Theme.tokens.spaceMdLg
                            Repeater {
                                model: [Theme.primary, Theme.secondary, Theme.tertiary, Theme.surface]
                                delegate: Rectangle {
                                    required property color modelData
                                    width: 22
                                    height: 22
                                    radius: width / 2
                                    color: modelData
                                    border.width: 1
                                    border.color: Theme.withAlpha(Theme.outline, 0.3)
                                }
                            }
                        }
                        Flow {
                            objectName: "colourTexts"
                            width: parent.width
                            spacing: Theme.tokens.spaceMd
                            Repeater {
                                model: [preview.hex(Theme.primary), preview.hex(Theme.secondary), preview.hex(Theme.tertiary), preview.hex(Theme.surface)]
                                delegate: Text {
                                    textFormat: Text.PlainText
                                    required property string modelData
                                    text: modelData
                                    font.family: Theme.labelSmall.font.family
                                    font.pixelSize: Theme.labelSmall.pixelSize
                                    color: Theme.onSurfaceVariant
                                }
                            }
                        }
                        Flow {
                            objectName: "themeChips"
                            width: parent.width
                            spacing: Theme.tokens.spaceSm
                            Repeater {
                                model: preview.chips
                                delegate: Rectangle {
                                    id: chip
                                    required property string modelData
                                    required property int index
                                    objectName: "themeChip" + index
                                    width: chipText.implicitWidth + Theme.tokens.spaceXl
                                    height: chipText.implicitHeight + Theme.tokens.spaceMd
                                    radius: Theme.tokens.radiusSm
                                    color: Theme.withAlpha(Theme.secondaryContainer, 0.45)
                                    Text {
                                        id: chipText
                                        objectName: "chipText"
                                        textFormat: Text.PlainText
                                        anchors.centerIn: parent
                                        text: chip.modelData
                                        font: Theme.labelSmall.font
                                        color: Theme.onSecondaryContainer
                                    }
                                }
                            }
                        }
                        Text {
                            objectName: "typographyLine"
                            textFormat: Text.PlainText
                            topPadding: Theme.tokens.spaceXxs
                            width: parent.width
                            text: pageRoot.typographyLabel + preview.typographyName
                            font: Theme.titleSmall.font
                            color: Theme.primary
                            elide: Text.ElideRight
                        }
                        Column {
                            width: parent.width
                            spacing: 0
                            Text {
                                objectName: "sampleLine"
                                textFormat: Text.PlainText
                                width: parent.width
                                text: pageRoot.sampleLatin
                                font: Theme.titleMedium.font
                                color: Theme.onSurface
                                elide: Text.ElideRight
                            }
                            Text {
                                textFormat: Text.PlainText
                                width: parent.width
                                text: pageRoot.sampleChinese
                                font: Theme.bodySmall.font
                                color: Theme.onSurfaceVariant
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }
            Item { width: 1; height: Theme.tokens.spaceXl }

            // ---- mode ----
            ThemeCard {
                objectName: "_ThemeModeItem"
                label: L10n.themeMode
                icon: "brightness_high"
                Flickable {
                    x: Theme.tokens.spaceXl
                    width: parent.width - Theme.tokens.spaceXxxl
                    height: Theme.tokens.controlHeightLarge
                    contentWidth: modeRow.implicitWidth
                    interactive: contentWidth > width
                    flickableDirection: Flickable.HorizontalFlick
                    clip: true
                    Row {
                        id: modeRow
                        spacing: Theme.tokens.spaceXl
                        ThemeChoiceCard {
                            objectName: "ThemeModeItem_system"
                            type: "plain"
                            iconName: "brightness_auto"
                            label: L10n.auto_
                            selected: modeField.value === "system"
                            onClicked: modeField.set("system")
                        }
                        ThemeChoiceCard {
                            objectName: "ThemeModeItem_light"
                            type: "plain"
                            iconName: "light_mode"
                            label: L10n.light
                            selected: modeField.value === "light"
                            onClicked: modeField.set("light")
                        }
                        ThemeChoiceCard {
                            objectName: "ThemeModeItem_dark"
                            type: "plain"
                            iconName: "dark_mode"
                            label: L10n.dark
                            selected: modeField.value === "dark"
                            onClicked: modeField.set("dark")
                        }
                    }
                }
            }
            Item { width: 1; height: Theme.tokens.spaceXl }

            // ---- presets ----
            ThemeCard {
                objectName: "_ThemePresetItem"
                label: pageRoot.presetTitle
                icon: "palette"
                Flickable {
                    x: Theme.tokens.spaceXl
                    width: parent.width - Theme.tokens.spaceXxxl
                    height: Theme.tokens.controlHeightLarge
                    contentWidth: presetRow.implicitWidth
                    interactive: contentWidth > width
                    flickableDirection: Flickable.HorizontalFlick
                    clip: true
                    Row {
                        id: presetRow
                        spacing: Theme.tokens.spaceXl
                        ThemeChoiceCard {
                            objectName: "_StyleSeedItem0"
                            type: "filled"
                            iconName: "filter_vintage"
                            label: preview.presets[0].label
                            selected: preview.presetSelected(0, primaryField.value)
                            onClicked: primaryField.set(preview.presets[0].seed)
                        }
                        ThemeChoiceCard {
                            objectName: "_StyleSeedItem1"
                            type: "filled"
                            iconName: "auto_awesome"
                            label: preview.presets[1].label
                            selected: preview.presetSelected(1, primaryField.value)
                            onClicked: primaryField.set(preview.presets[1].seed)
                        }
                        ThemeChoiceCard {
                            objectName: "_StyleSeedItem2"
                            type: "filled"
                            iconName: "male"
                            label: preview.presets[2].label
                            selected: preview.presetSelected(2, primaryField.value)
                            onClicked: primaryField.set(preview.presets[2].seed)
                        }
                        ThemeChoiceCard {
                            objectName: "_StyleSeedItem3"
                            type: "filled"
                            iconName: "star"
                            label: preview.presets[3].label
                            selected: preview.presetSelected(3, primaryField.value)
                            onClicked: primaryField.set(preview.presets[3].seed)
                        }
                    }
                }
            }
            Item { width: 1; height: Theme.tokens.spaceXl }

            // ---- pure black ----
            ListItem {
                objectName: "_PureBlackItem"
                width: parent.width
                leftPadding: Theme.tokens.spaceXl
                rightPadding: Theme.tokens.spaceMd
                leading: Component { ConfigGlyph { name: "contrast" } }
                title: L10n.pureBlackMode
                subtitle: pageRoot.pureBlackSubtitle
                delegateKind: "switch"
                switchChecked: pureBlackField.value === true
                onChanged: value => pureBlackField.set(value === true)
            }
            Item { width: 1; height: Theme.tokens.spaceXl }

            // ---- text scale ----
            ListItem {
                objectName: "_TextScaleFactorItem"
                width: parent.width
                leftPadding: Theme.tokens.spaceXl
                rightPadding: Theme.tokens.spaceMd
                leading: Component { ConfigGlyph { name: "text_fields" } }
                title: L10n.textScale
                delegateKind: "switch"
                switchChecked: scaleEnableField.value === true
                onChanged: value => scaleEnableField.set(value === true)
            }
            Item {
                x: Theme.tokens.spaceXl
                width: parent.width - Theme.tokens.spaceXxxl
                height: 44 + Theme.tokens.spaceMd
                DisabledMask {
                    objectName: "textScaleMask"
                    y: Theme.tokens.spaceMd
                    width: parent.width - percentText.width - Theme.tokens.spaceXxxl - Theme.tokens.spaceXs
                    height: 44
                    disabled: scaleEnableField.value !== true
                    GappedSlider {
                        id: slider
                        objectName: "textScaleSlider"
                        Accessible.name: L10n.textScale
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
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    textFormat: Text.PlainText
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.tokens.spaceXs
                    y: 8 + (44 - height) / 2
                    text: preview.percent(Number(scaleField.value))
                    font: Theme.titleMedium.font
                    color: Theme.onSurface
                }
            }
        }
    }
}
