// Developer mode: its switch and the maintenance and test tools.
import QtQuick
import Orvane.Theme
import Orvane.L10n
import Orvane.Widgets
import Orvane.Config

BaseScaffold {
    id: pageRoot
    // Fixed texts: the product's own Chinese texts, shown as they are in every language.
    readonly property string copyMergedConfigTitle: FixedTexts.developerCopyMergedConfigTitle
    readonly property string copyMergedConfigSubtitle: FixedTexts.developerCopyMergedConfigSubtitle
    readonly property string copyConfigPathTitle: FixedTexts.developerCopyConfigPathTitle
    readonly property string copyConfigPathSubtitle: FixedTexts.developerCopyConfigPathSubtitle
    objectName: "DeveloperView"
    title: L10n.developerMode

    DeveloperToolsViewModel { id: tools }

    Flickable {
        id: list
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + Theme.tokens.spaceXxxl
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            x: Theme.tokens.spaceXl
            y: Theme.tokens.spaceXl
            width: list.width - Theme.tokens.spaceXxxl
            spacing: Theme.tokens.spaceXl

            CommonCard {
                objectName: "developerModeCard"
                type: "filled"
                interactive: false
                radius: Theme.tokens.radiusLgPlus
                width: parent.width
                SettingRow {
                    objectName: "developerModeSwitch"
                    section: "appSetting"
                    path: "/developerMode"
                    title: L10n.developerMode
                    delegateKind: "switch"
                }
            }

            Column {
                width: parent.width
                ListHeader { width: parent.width; title: L10n.options; isFirst: true }
                Rectangle {
                    width: parent.width
                    height: toolRows.implicitHeight
                    radius: Theme.tokens.radiusMd
                    clip: true
                    color: Theme.surfaceContainerLow
                    Column {
                        id: toolRows
                        width: parent.width
                        ListItem {
                            objectName: "messageTestRow"
                            width: parent.width
                            title: L10n.messageTest
                            onTapped: tools.messageTest()
                        }
                        ListItem {
                            objectName: "logsTestRow"
                            width: parent.width
                            title: L10n.logsTest
                            onTapped: tools.logsTest()
                        }
                        ListItem {
                            objectName: "clearDataRow"
                            width: parent.width
                            title: L10n.clearData
                            onTapped: pageRoot.BaseNavigator.openDialog(Routes.url("ConfirmDialog"), {
                                title: L10n.tip, message: L10n.confirmClearAllData,
                                confirmText: L10n.confirm, cancelText: L10n.cancel
                            }, answer => { if (answer === true) tools.clearData() })
                        }
                        ListItem {
                            objectName: "pruneCacheRow"
                            width: parent.width
                            title: L10n.pruneCache
                            onTapped: tools.pruneCache()
                        }
                        ListItem {
                            objectName: "copyRuntimeConfigRow"
                            width: parent.width
                            title: pageRoot.copyMergedConfigTitle
                            subtitle: pageRoot.copyMergedConfigSubtitle
                            onTapped: tools.copyRuntimeConfig()
                        }
                        ListItem {
                            objectName: "copyConfigPathRow"
                            width: parent.width
                            title: pageRoot.copyConfigPathTitle
                            subtitle: pageRoot.copyConfigPathSubtitle
                            onTapped: tools.copyConfigPath()
                        }
                    }
                }
            }
        }
    }
}
