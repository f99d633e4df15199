// One profile card: the display label, usage and age, the current mark, and the menu (edit,
// preview, sync, override, copy link, export, delete). While the profile updates, a spinner
// stands where the menu button is.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n
import Orvane.Profiles

CommonCard {
    id: card
    objectName: "ProfileItem"

    required property var profile
    required property var model
    property bool alive: true

    type: "plain"
    selected: profile.current
    // The card is named by its profile; a press chooses it.
    Accessible.role: Accessible.RadioButton
    Accessible.name: profile.label
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: card.model.select(card.profile.id)
    onClicked: card.model.select(card.profile.id)
    Component.onDestruction: alive = false

    function edit() {
        card.BaseNavigator.openExtend(Routes.url("EditProfileSheet"), { profileId: card.profile.id }, null, {})
    }
    function preview() {
        card.model.preview(card.profile.id, (title, text) => {
            if (card.alive)
                card.BaseNavigator.push(Routes.url("EditorPage"), { title: title, content: text, languages: ["yaml"] })
        })
    }
    function override() {
        card.BaseNavigator.push(Routes.url("OverwriteView"), { profileId: card.profile.id })
    }
    function menuItems() {
        const id = card.profile.id
        const override = { label: L10n.override, icon: "extension", action: () => card.override() }
        const copy = { label: L10n.copyLink, icon: "content_copy", action: () => card.model.copyProfileLink(id) }
        const exportFile = { label: L10n.exportFile, icon: "file_copy", action: () => card.model.exportProfile(id) }
        const edit = { label: L10n.edit, icon: "edit", action: () => card.edit() }
        const preview = { label: L10n.preview, icon: "visibility", action: () => card.preview() }
        const sync = { label: L10n.sync, icon: "sync_alt", action: () => card.model.syncProfile(id) }
        const remove = { label: L10n.delete_, icon: "delete", danger: true, action: () => card.model.deleteProfileAsked(id) }
        if (card.profile.isUrl)
            return [edit, preview, sync, { label: L10n.more, icon: "emergency", subItems: [override, copy, exportFile] }, remove]
        return [edit, preview, { label: L10n.more, icon: "emergency", subItems: [override, exportFile] }, remove]
    }

    Item {
        width: parent.width
        height: Math.max(72, info.height + Theme.tokens.spaceXxl)
        Column {
            id: info
            x: Theme.tokens.spaceXl
            y: Theme.tokens.spaceLg
            width: parent.width - Theme.tokens.spaceXl - 56
            Text {
                objectName: "profileLabel"
                textFormat: Text.PlainText
                width: parent.width
                text: card.profile.label
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.titleMedium.font
                color: Theme.onSurface
            }
            Item { width: 1; height: Theme.tokens.spaceMd }
            SubscriptionInfoView {
                width: parent.width
                visible: card.profile.isUrl && shown
                info: card.profile.info || null
            }
            Text {
                objectName: "profileAge"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                textFormat: Text.PlainText
                width: parent.width
                text: card.profile.age
                elide: Text.ElideRight
                font: Theme.labelMedium.font
                color: Theme.withAlpha(Theme.onSurfaceVariant, card.profile.isUrl ? 0.6 : 0.8)
            }
        }
        Item {
            width: 40
            height: Theme.tokens.controlHeightSmall
            anchors.right: parent.right
            anchors.rightMargin: Theme.tokens.spaceMd
            anchors.verticalCenter: parent.verticalCenter
            CircularProgress {
                objectName: "updatingIndicator"
                anchors.centerIn: parent
                width: Theme.tokens.iconSize
                height: Theme.tokens.iconSize
                visible: card.profile.updating
                indeterminate: true
            }
            CommonPopupBox {
                id: menu
                objectName: "profileMenu"
                anchors.fill: parent
                visible: !card.profile.updating
                items: card.menuItems()
                IconButton {
                    objectName: "profileMenuButton"
                    iconName: "more_vert"
                    Accessible.name: L10n.more
                    onClicked: menu.open()
                }
            }
        }
    }
}
