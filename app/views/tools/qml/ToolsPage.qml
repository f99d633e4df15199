// The "Mine" page: the signed-in account's header and services, the entries of every settings
// page, and the other rows (messaging channel, version line, cache clearing, log out, developer
// mode). Its own state (balance, versions, e-mail toggle) lives in the view-model for as long as
// the home page keeps the page.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n
import Orvane.Widgets
import Orvane.Config
import Orvane.Tools

CommonScaffold {
    id: pageRoot
    // Fixed texts: the product's own Chinese texts, shown as they are in every language.
    readonly property string balanceLabel: FixedTexts.toolsBalanceLabel
    readonly property string inviteSubtitle: FixedTexts.toolsInviteSubtitle
    readonly property string websiteTitle: FixedTexts.toolsWebsiteTitle
    objectName: "ToolsView"

    property string label: "tools"
    property var model: ToolsViewModel {}

    title: L10n.tools

    function ask(title, message, confirmText, onYes) {
        pageRoot.BaseNavigator.openDialog(Routes.url("ConfirmDialog"), {
            title: title, message: message, confirmText: confirmText, cancelText: L10n.cancel
        }, answer => { if (answer === true) onYes() })
    }
    // The version line as styled text: the local version in the error colour while it is not the
    // latest, versions in semi-bold.
    function versionLine() {
        return pageRoot.model.versionParts.map(part => {
            const escaped = part.text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/ /g, "&nbsp;")
            if (part.style === "plain")
                return escaped
            const colour = part.style === "outdated" ? Theme.error : Theme.primary
            return "<span style=\"font-weight:600; color:" + colour + "\">" + escaped + "</span>"
        }).join("")
    }

    SettingFieldViewModel { id: localeField; section: "appSetting"; path: "/locale" }
    SettingFieldViewModel { id: developerField; section: "appSetting"; path: "/developerMode" }

    Component.onCompleted: pageRoot.model.start()

    Flickable {
        id: list
        objectName: "toolsList"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * Theme.tokens.spaceMdLg
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            width: list.width

            // ---- account header ----
            Item {
                width: parent.width
                height: header.height + Theme.tokens.spaceLg + Theme.tokens.spaceMd
                visible: pageRoot.model.signedIn
                Rectangle {
                    id: header
                    objectName: "accountHeader"
                    x: Theme.tokens.spaceXl
                    y: Theme.tokens.spaceLg
                    width: parent.width - Theme.tokens.spaceXxxl
                    height: headerColumn.implicitHeight + 30
                    radius: Theme.tokens.commonCardRadius
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.withAlpha(Theme.outlineVariant, 0.5)

                    Column {
                        id: headerColumn
                        x: 15
                        y: 15
                        width: parent.width - 30 - vipFlag.width - Theme.tokens.spaceMd
                        spacing: Theme.tokens.spaceXxs
                        Row {
                            spacing: Theme.tokens.spaceXs
                            width: parent.width
                            Text {
                                id: emailText
                                objectName: "accountEmail"
                                textFormat: Text.PlainText
                                width: Math.min(implicitWidth, parent.width - eye.width - Theme.tokens.spaceXs)
                                text: pageRoot.model.shownEmail
                                font.family: Theme.titleMedium.font.family
                                font.pixelSize: Theme.titleMedium.pixelSize
                                font.weight: Font.Medium
                                color: Theme.onSurface
                                elide: Text.ElideRight
                            }
                            Icon {
                                id: eye
                                objectName: "emailToggle"
                                anchors.verticalCenter: emailText.verticalCenter
                                // Open eye while masked, crossed-out eye while shown.
                                name: pageRoot.model.showFullEmail ? "visibility_off" : "visibility"
                                size: Theme.tokens.iconSizeSm
                                color: Theme.primary
                                PressArea {
                                    anchors.fill: parent
                                    anchors.margins: -Theme.tokens.spaceXs
                                    radius: Theme.tokens.radiusXs
                                    // Read through localeName, so a language chosen here re-labels it.
                                    text: L10n.localeName.length >= 0 ? L10n.text("action_view") : ""
                                    Accessible.checkable: true
                                    Accessible.checked: pageRoot.model.showFullEmail
                                    onClicked: pageRoot.model.toggleEmail()
                                }
                            }
                        }
                        Text {
                            objectName: "accountExpiry"
                            textFormat: Text.PlainText
                            width: parent.width
                            text: L10n.cloudMineExpiresAt + pageRoot.model.expiryText
                            font.family: Theme.bodySmall.font.family
                            font.pixelSize: Theme.labelSmall.pixelSize
                            color: Theme.onSurface
                            elide: Text.ElideRight
                        }
                        Text {
                            objectName: "accountPlan"
                            textFormat: Text.PlainText
                            width: parent.width
                            text: L10n.cloudCurrentPlanLabel
                                  + (pageRoot.model.planName.length > 0 ? pageRoot.model.planName : L10n.cloudPlanNotActivated)
                            font.family: Theme.bodySmall.font.family
                            font.pixelSize: Theme.labelSmall.pixelSize
                            color: Theme.onSurfaceVariant
                            elide: Text.ElideRight
                        }
                        Text {
                            objectName: "accountBalance"
                            textFormat: Text.PlainText
                            width: parent.width
                            text: pageRoot.balanceLabel + pageRoot.model.balanceText
                            font.family: Theme.bodySmall.font.family
                            font.pixelSize: Theme.labelSmall.pixelSize
                            font.weight: 600
                            color: Theme.primary
                            elide: Text.ElideRight
                        }
                    }
                    VipFlag {
                        id: vipFlag
                        objectName: "vipFlag"
                        anchors.right: parent.right
                        anchors.rightMargin: 15
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    // A failed load is tried again whenever the header is built anew.
                    Component.onCompleted: if (pageRoot.model.balanceDue()) Qt.callLater(pageRoot.model.loadBalance)
                }
            }

            // ---- account & services ----
            Column {
                width: parent.width
                visible: pageRoot.model.signedIn
                ListHeader { width: parent.width; title: L10n.toolsSectionMine; isFirst: true }
                ToolsRow {
                    objectName: "inviteRow"
                    iconName: "people"
                    title: L10n.inviteRebate
                    subtitle: pageRoot.inviteSubtitle
                    onTapped: pageRoot.BaseNavigator.push(Routes.url("CloudInvitePage"), { title: L10n.inviteRebate },
                                                          result => pageRoot.model.loadBalance())
                }
                ToolsRow {
                    objectName: "ticketRow"
                    iconName: "support"
                    title: L10n.cloudTicketTitle
                    subtitle: L10n.cloudTicketEmptyHint
                    onTapped: pageRoot.BaseNavigator.push(Routes.url("CloudTicketPage"), { title: L10n.cloudTicketTitle }, result => {})
                }
                ToolsRow {
                    objectName: "orderRow"
                    iconName: "book_online"
                    title: L10n.cloudMineMyOrders
                    onTapped: pageRoot.BaseNavigator.push(Routes.url("CloudOrderPage"), { title: L10n.cloudMineMyOrders }, result => {})
                }
                ToolsRow {
                    objectName: "officialSiteRow"
                    iconName: "language"
                    title: pageRoot.websiteTitle
                    onTapped: pageRoot.model.openOfficialSite()
                }
            }

            // ---- settings ----
            ListHeader { width: parent.width; title: L10n.settings; isFirst: !pageRoot.model.signedIn }
            ToolsRow {
                id: localeRow
                objectName: "_LocaleItem"
                iconName: "language"
                title: L10n.language
                subtitle: { L10n.localeName; return pageRoot.model.localeText(localeField.value) }
                delegateKind: "options"
                dialogTitle: L10n.language
                // "" stands for the default (no setting): a dismissed dialog hands back null.
                options: pageRoot.model.localeOptions()
                value: localeField.value === null || localeField.value === undefined ? "" : localeField.value
                textOf: option => { L10n.localeName; return pageRoot.model.localeText(option === "" ? null : option) }
                onChanged: value => {
                    if (value === null || value === undefined)
                        return
                    localeField.set(value === "" ? null : value)
                }
            }
            ToolsRow {
                objectName: "_ThemeItem"
                iconName: "style"
                title: L10n.theme
                subtitle: L10n.themeDesc
                delegateKind: "open"
                page: Routes.url("ThemePage")
            }
            ToolsRow {
                objectName: "_HotkeyItem"
                iconName: "keyboard"
                title: L10n.hotkeyManagement
                subtitle: L10n.hotkeyManagementDesc
                delegateKind: "open"
                page: Routes.url("HotKeyPage")
            }
            ToolsRow {
                objectName: "_LoopbackItem"
                iconName: "lock"
                title: L10n.loopback
                subtitle: L10n.loopbackDesc
                onTapped: pageRoot.model.runLoopback()
            }
            ToolsRow {
                objectName: "_ConfigItem"
                iconName: "edit"
                title: L10n.basicConfig
                subtitle: L10n.basicConfigDesc
                delegateKind: "open"
                page: Routes.url("BasicConfigPage")
            }
            ToolsRow {
                objectName: "_AdvancedConfigItem"
                iconName: "build"
                title: L10n.advancedConfig
                subtitle: L10n.advancedConfigDesc
                delegateKind: "open"
                page: Routes.url("AdvancedConfigPage")
            }
            ToolsRow {
                objectName: "_SettingItem"
                iconName: "settings"
                title: L10n.application
                subtitle: L10n.applicationDesc
                delegateKind: "open"
                page: Routes.url("ApplicationSettingPage")
            }

            // ---- other ----
            ListHeader { width: parent.width; title: L10n.other }
            ToolsRow {
                objectName: "telegramRow"
                iconName: "telegram"
                title: L10n.cloudTelegramChannelTitle
                subtitle: L10n.cloudTelegramChannelSubtitle
                onTapped: pageRoot.model.openTelegramChannel()
            }
            ToolsRow {
                objectName: "updateRow"
                visible: pageRoot.model.signedIn
                iconName: "system_update_alt"
                title: L10n.checkUpdate
                subtitle: pageRoot.versionLine()
                subtitleFormat: Text.StyledText
                accessibleSubtitle: pageRoot.model.versionParts.map(part => part.text).join("")
                onTapped: pageRoot.model.checkUpdate()
            }
            ToolsRow {
                objectName: "_CloudClearRemoteCacheItem"
                visible: pageRoot.model.signedIn
                iconName: "cleaning_services"
                title: L10n.cloudClearRemoteCacheTitle
                subtitle: L10n.cloudClearRemoteCacheSubtitle
                onTapped: pageRoot.ask(L10n.cloudClearRemoteCacheTitle, L10n.cloudClearRemoteCacheSubtitle,
                                   L10n.cloudClearRemoteCacheConfirm, () => pageRoot.model.clearRemoteCache())
            }
            ToolsRow {
                objectName: "_CloudLogoutItem"
                visible: pageRoot.model.signedIn
                iconName: "exit_to_app"
                title: L10n.logout
                onTapped: pageRoot.ask(L10n.logout, L10n.logoutConfirmMessage, L10n.confirm, () => pageRoot.model.logout())
            }
            ToolsRow {
                objectName: "_DeveloperItem"
                visible: developerField.value === true
                iconName: "developer_board"
                title: L10n.developerMode
                delegateKind: "open"
                page: Routes.url("DeveloperPage")
            }
        }
    }

    Connections {
        target: pageRoot.model
        function onSnackBar(text) { snack.show(text) }
    }
    SnackBar { id: snack }
}
