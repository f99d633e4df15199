pragma ComponentBehavior: Bound
// How one profile is changed before the core gets it: standard (its added rules and the global
// rules it keeps) or a script, with the preview of the result. Changes are stored at once; closing
// the page applies the current profile again when its setup changed.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n
import Orvane.Editor
import Orvane.Profiles

CommonScaffold {
    id: page
    objectName: "OverwriteView"

    property string profileId
    property string sheetType: ""
    property bool alive: true
    readonly property alias override: override
    readonly property alias rules: rules
    readonly property bool standard: override.overwriteType !== "script"

    title: L10n.override

    Component.onDestruction: {
        alive = false
        override.closed()
    }

    function handleBack() { return page.standard ? rules.handleBack() : false }
    function previewConfig() {
        override.preview((title, text) => {
            if (page.alive)
                page.BaseNavigator.push(Routes.url("EditorPage"),
                                                  { title: title, content: text, languages: ["yaml"] })
        })
    }
    function addOrUpdate(rule) {
        page.BaseNavigator.openDialog(Routes.url("AddOrEditRuleDialog"), { rule: rule || null },
                                                result => { if (result) rules.put(result) })
    }

    OverrideViewModel {
        id: override
        profileId: page.profileId
    }
    ProfileRulesViewModel {
        id: rules
        profileId: page.profileId
    }
    Connections {
        target: override
        function onProfileChanged() {
            if (!page.standard)
                rules.clearSelection()
        }
    }

    actions: [
        CommonMinFilledButtonTheme {
            FilledButton {
                objectName: "previewButton"
                text: L10n.preview
                onClicked: page.previewConfig()
            }
        }
    ]

    Flickable {
        anchors.fill: parent
        contentHeight: content.height + Theme.tokens.spaceXxxl
        boundsBehavior: Flickable.DragOverBounds
        interactive: ruleList.dragFrom < 0
        Column {
            id: content
            x: Theme.tokens.spaceXl
            width: parent.width - Theme.tokens.spaceXxxl
            spacing: Theme.tokens.spaceMd

            InfoHeader {
                width: parent.width
                label: L10n.overrideMode
            }
            Row {
                spacing: Theme.tokens.spaceXl
                Repeater {
                    model: [
                        { kind: "standard", icon: "stars", label: L10n.standard },
                        { kind: "script", icon: "rocket", label: L10n.script }
                    ]
                    CommonCard {
                        id: kindCard
                        required property var modelData
                        objectName: "kind_" + modelData.kind
                        type: "plain"
                        width: 150
                        selected: override.overwriteType === modelData.kind
                        onClicked: override.setType(modelData.kind)
                        Row {
                            x: Theme.tokens.spaceXl
                            height: Theme.tokens.controlHeight
                            spacing: Theme.tokens.spaceMd
                            Icon { anchors.verticalCenter: parent.verticalCenter; name: kindCard.modelData.icon; color: Theme.onSurface }
                            Text {
                                textFormat: Text.PlainText
                                anchors.verticalCenter: parent.verticalCenter
                                text: kindCard.modelData.label
                                font: Theme.bodyMedium.font
                                color: Theme.onSurface
                            }
                        }
                    }
                }
            }
            Text {
                objectName: "kindDescription"
                textFormat: Text.PlainText
                width: parent.width
                // In line with the headers' text.
                leftPadding: Theme.tokens.spaceXl
                rightPadding: Theme.tokens.spaceXl
                wrapMode: Text.Wrap
                text: page.standard ? L10n.standardModeDesc : L10n.scriptModeDesc
                font: Theme.bodySmall.font
                color: Theme.withAlpha(Theme.onSurfaceVariant, 0.8)
            }

            // Standard: the profile's added rules and the entry to the global rule switches.
            Column {
                objectName: "standardContent"
                visible: page.standard
                width: parent.width
                spacing: Theme.tokens.spaceMd
                InfoHeader {
                    width: parent.width
                    label: L10n.addedRules
                    actions: [
                        CommonMinIconButtonTheme {
                            visible: rules.hasSelection
                            IconButton {
                                objectName: "deleteButton"
                                text: L10n.delete_
                                tonal: true
                                iconName: "delete"
                                onClicked: rules.deleteSelected()
                            }
                        },
                        FilledButton {
                            objectName: "selectAllButton"
                            visible: rules.hasSelection
                            text: L10n.selectAll
                            onClicked: rules.selectAll()
                        },
                        TonalButton {
                            objectName: "addButton"
                            visible: !rules.hasSelection
                            text: L10n.add
                            onClicked: page.addOrUpdate(null)
                        }
                    ]
                }
                RuleList {
                    id: ruleList
                    width: parent.width
                    model: rules
                    onEditRequested: rule => page.addOrUpdate(rule)
                }
                CommonCard {
                    objectName: "globalRulesCard"
                    width: parent.width
                    radius: Theme.tokens.radiusLgPlus
                    onClicked: page.BaseNavigator.push(Routes.url("EditGlobalAddedRules"),
                                                                 { profileId: page.profileId })
                    Item {
                        width: parent.width
                        height: 52
                        Text {
                            textFormat: Text.PlainText
                            x: Theme.tokens.spaceXl
                            anchors.verticalCenter: parent.verticalCenter
                            text: L10n.controlGlobalAddedRules
                            font: Theme.bodyMedium.font
                            color: Theme.onSurface
                        }
                        Icon {
                            anchors.right: parent.right
                            anchors.rightMargin: Theme.tokens.spaceXl
                            anchors.verticalCenter: parent.verticalCenter
                            name: "arrow_forward"
                            size: Theme.tokens.iconSizeMd
                            color: Theme.onSurfaceVariant
                        }
                    }
                }
            }

            // Script: the scripts to choose from and the entry to the scripts page.
            Column {
                objectName: "scriptContent"
                visible: !page.standard
                width: parent.width
                spacing: Theme.tokens.spaceMd
                InfoHeader {
                    width: parent.width
                    label: L10n.overrideScript
                }
                Repeater {
                    model: override.scripts
                    CommonCard {
                        id: scriptCard
                        required property var modelData
                        objectName: "scriptChoice"
                        type: "filled"
                        radius: Theme.tokens.radiusLgPlus
                        width: content.width
                        onClicked: override.chooseScript(modelData.id)
                        Row {
                            x: Theme.tokens.spaceLg
                            height: Theme.tokens.controlHeight
                            spacing: Theme.tokens.spaceLg
                            RadioButton {
                                objectName: "scriptRadio"
                                anchors.verticalCenter: parent.verticalCenter
                                width: Theme.tokens.iconSize
                                height: Theme.tokens.iconSize
                                checked: override.scriptId === scriptCard.modelData.id
                                onClicked: override.chooseScript(scriptCard.modelData.id)
                            }
                            Text {
                                textFormat: Text.PlainText
                                anchors.verticalCenter: parent.verticalCenter
                                text: scriptCard.modelData.label
                                font: Theme.bodyMedium.font
                                color: Theme.onSurface
                            }
                        }
                    }
                }
                CommonCard {
                    objectName: "scriptsPageCard"
                    width: parent.width
                    radius: Theme.tokens.radiusLgPlus
                    onClicked: page.BaseNavigator.push(Routes.url("ScriptsView"), {})
                    Item {
                        width: parent.width
                        height: 52
                        Text {
                            textFormat: Text.PlainText
                            x: Theme.tokens.spaceXl
                            anchors.verticalCenter: parent.verticalCenter
                            text: L10n.goToConfigureScript
                            font: Theme.bodyMedium.font
                            color: Theme.onSurface
                        }
                        Icon {
                            anchors.right: parent.right
                            anchors.rightMargin: Theme.tokens.spaceXl
                            anchors.verticalCenter: parent.verticalCenter
                            name: "arrow_forward"
                            size: Theme.tokens.iconSizeMd
                            color: Theme.onSurfaceVariant
                        }
                    }
                }
            }
        }
    }
}
