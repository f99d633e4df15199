// The application settings: eight switches, each storing one field of the application settings.
import QtQuick
import Orvane.L10n
import Orvane.Widgets
import Orvane.Config
import Orvane.Theme

BaseScaffold {
    objectName: "ApplicationSettingView"
    title: L10n.application

    Flickable {
        id: list
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            width: list.width
            Repeater {
                model: [
                    { name: "MinimizeItem", field: "minimizeOnExit", title: L10n.minimizeOnExit, subtitle: L10n.minimizeOnExitDesc },
                    { name: "AutoLaunchItem", field: "autoLaunch", title: L10n.autoLaunch, subtitle: L10n.autoLaunchDesc },
                    { name: "SilentLaunchItem", field: "silentLaunch", title: L10n.silentLaunch, subtitle: L10n.silentLaunchDesc },
                    { name: "AutoRunItem", field: "autoRun", title: L10n.autoRun, subtitle: L10n.autoRunDesc },
                    { name: "AnimateTabItem", field: "isAnimateToPage", title: L10n.tabAnimation, subtitle: L10n.tabAnimationDesc },
                    { name: "OpenLogsItem", field: "openLogs", title: L10n.logcat, subtitle: L10n.logcatDesc },
                    { name: "CloseConnectionsItem", field: "closeConnections", title: L10n.autoCloseConnections, subtitle: L10n.autoCloseConnectionsDesc },
                    { name: "UsageItem", field: "onlyStatisticsProxy", title: L10n.onlyStatisticsProxy, subtitle: L10n.onlyStatisticsProxyDesc }
                ]
                delegate: SettingRow {
                    required property var modelData
                    objectName: modelData.name
                    section: "appSetting"
                    path: "/" + modelData.field
                    title: modelData.title
                    subtitle: modelData.subtitle
                    leftPadding: Theme.tokens.spaceXl
                    rightPadding: Theme.tokens.spaceMd
                    horizontalTitleGap: Theme.tokens.spaceLg
                    delegateKind: "switch"
                }
            }
        }
    }
}
