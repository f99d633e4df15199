// The core's external providers in two sections (proxy providers, rule providers), each with its
// age, entry count and usage, an upload of a local file, and for HTTP providers an update. The
// sync action updates all of them and lists the failures.
import QtQuick
import Orvane.Proxies
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n

AdaptiveSheetScaffold {
    id: page
    objectName: "ProvidersView"

    ProvidersViewModel { id: vm }
    readonly property var screen: vm.screen

    title: L10n.providers
    actions: [
        IconButton {
            objectName: "updateAllProviders"
            // "update" has no accessor of its own: looked up by key, again on every language change.
            text: L10n.localeName.length >= 0 ? L10n.text("update") : ""
            iconName: "sync"
            onClicked: if (page.screen) page.screen.updateAll()
        }
    ]

    component Section: Column {
        id: section
        property string title: ""
        property bool first: false
        property var items: []
        property var screen: null
        width: parent ? parent.width : 0
        visible: items.length > 0
        ListHeader { width: parent.width; title: section.title; isFirst: section.first }
        Repeater {
            model: section.items
            Column {
                id: entry
                required property var modelData
                required property int index
                readonly property var host: parent
                objectName: "ProviderItem_" + modelData.name
                width: host ? host.width : 0
                Rectangle {
                    visible: entry.index > 0
                    width: parent.width
                    height: 1
                    color: Theme.outlineVariant
                }
                Column {
                    x: Theme.tokens.spaceXl
                    width: parent.width - Theme.tokens.spaceXxxl
                    topPadding: Theme.tokens.spaceXs
                    bottomPadding: Theme.tokens.spaceXs
                    Text {
                        objectName: "providerName"
                        textFormat: Text.PlainText
                        width: parent.width
                        text: entry.modelData.name
                        font: Theme.bodyLarge.font
                        color: Theme.onSurface
                        elide: Text.ElideRight
                    }
                    Item { width: 1; height: Theme.tokens.spaceXs }
                    Text {
                        objectName: "providerDetail"
                        textFormat: Text.PlainText
                        visible: entry.modelData.detail.length > 0
                        width: parent.width
                        text: entry.modelData.detail
                        font: Theme.bodyMedium.font
                        color: Theme.onSurfaceVariant
                        elide: Text.ElideRight
                    }
                    Item { width: 1; height: Theme.tokens.spaceXs }
                    SubscriptionInfoView {
                        visible: entry.modelData.subscriptionInfo !== undefined
                        width: parent.width
                        info: entry.modelData.subscriptionInfo !== undefined ? entry.modelData.subscriptionInfo : null
                    }
                    Item { width: 1; height: Theme.tokens.spaceMd }
                    Flow {
                        width: parent.width
                        spacing: Theme.tokens.spaceLg
                        CommonChip {
                            objectName: "uploadChip"
                            text: L10n.upload
                            iconName: "upload"
                            onClicked: if (entry.host && entry.host.screen) entry.host.screen.upload(entry.modelData.name)
                        }
                        Item {
                            visible: entry.modelData.http && entry.modelData.updating
                            width: 30
                            height: 30
                            CircularProgress {
                                anchors.fill: parent
                                anchors.margins: Theme.tokens.spaceXxs
                                indeterminate: true
                            }
                        }
                        CommonChip {
                            objectName: "syncChip"
                            visible: entry.modelData.http && !entry.modelData.updating
                            text: L10n.sync
                            iconName: "sync"
                            onClicked: if (entry.host && entry.host.screen) entry.host.screen.updateProvider(entry.modelData.name)
                        }
                    }
                    Item { width: 1; height: Theme.tokens.spaceXs }
                }
            }
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: sections.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: sections
            width: parent.width
            Section {
                objectName: "proxyProvidersSection"
                first: true
                screen: page.screen
                title: L10n.proxyProviders
                items: page.screen ? page.screen.proxyProviders : []
            }
            Section {
                objectName: "ruleProvidersSection"
                first: !page.screen || page.screen.proxyProviders.length === 0
                screen: page.screen
                title: L10n.ruleProviders
                items: page.screen ? page.screen.ruleProviders : []
            }
        }
    }
}
