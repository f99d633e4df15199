// The proxies page: the groups of the current mode in the tab or the list layout, with the
// update, locate and more actions, the floating latency test (tab layout), and a loading card
// while groups are still loading after an entry from the dashboard's line card.
import QtQuick
import Orvane.Proxies
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n
import Orvane.CloudKit

CommonScaffold {
    id: page
    // Fixed texts: the product's own Chinese texts, shown as they are in every language.
    readonly property string updatingText: FixedTexts.proxiesUpdating
    readonly property string updateText: FixedTexts.proxiesUpdate
    objectName: "ProxiesView"

    property string label: "proxies"
    ProxiesViewModel { id: vm }
    readonly property var screen: vm.screen
    readonly property bool tabLayout: screen ? screen.tabLayout : true
    readonly property bool updating: screen ? screen.updating : false

    title: L10n.proxies
    loading: screen ? screen.loading : false
    bodyBackdrop: page.readOn(body.item, "paintsBackdrop") !== true

    function openSettings() {
        page.BaseNavigator.openSheet(settingsSheet, { screen: page.screen }, function() {}, { scrollControlled: true })
    }
    function openProviders() {
        page.BaseNavigator.openExtend(Routes.url("ProvidersView"), {}, function() {}, {})
    }
    function locate() {
        if (page.tabLayout)
            page.callOn(body.item, "scrollToGroupSelected")
    }
    // Calls a function of the loaded layout (which the frame knows only as an item).
    function callOn(target, name) {
        return target && target[name] ? target[name]() : undefined
    }
    // Reads a property of the loaded layout (which the frame knows only as an item).
    function readOn(target, name) {
        return target ? target[name] : undefined
    }
    function isActive(application) {
        return application.state === Qt.ApplicationActive
    }
    function attach(layout) {
        layout.screen = Qt.binding(() => page.screen)
        if (layout.viewModel !== undefined)
            layout.viewModel = vm
    }

    actions: [
        TextButton {
            id: updateButton
            objectName: "updateSubscriptions"
            enabled: !page.updating
            leftPadding: 36
            text: page.updating ? page.updatingText : page.updateText
            onClicked: if (page.screen) page.screen.updateSubscriptions()
            Icon {
                visible: !page.updating
                x: Theme.tokens.spaceLg
                anchors.verticalCenter: parent.verticalCenter
                name: "refresh"
                size: Theme.tokens.iconSizeMd
                color: updateButton.effectiveContent
            }
            CircularProgress {
                visible: page.updating
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                width: Theme.tokens.iconSizeSm
                height: Theme.tokens.iconSizeSm
                strokeWidth: 2.2
                indeterminate: true
            }
        },
        IconButton {
            objectName: "locateButton"
            text: L10n.locate
            visible: page.tabLayout
            iconName: "adjust"
            onClicked: page.locate()
        },
        CommonPopupBox {
            id: more
            objectName: "moreMenu"
            items: {
                const list = [{ label: L10n.settings, icon: "tune", action: () => page.openSettings() }]
                if (page.screen && page.screen.hasProviders)
                    list.push({ label: L10n.providers, icon: "poll", action: () => page.openProviders() })
                return list
            }
            IconButton {
                objectName: "moreButton"
                iconName: "more_vert"
                text: L10n.more
                onClicked: more.open(BaseNavigator.navigator && BaseNavigator.navigator.mobile ? Qt.point(0, 0) : Qt.point(0, 20))
            }
        }
    ]

    floatingActionButton: DelayTestButton {
        id: fab
        visible: page.tabLayout && page.screen !== null && opacity > 0
        testAction: function() {
            const layout = body.item
            if (!layout || !page.tabLayout)
                return ""
            const name = layout["viewedGroupName"]
            return page.callOn(layout, "delayTestCurrentGroup") ? name : ""
        }
        Connections {
            target: page.screen
            function onGroupTestFinished(name) { fab.finished(name) }
        }
    }

    Item {
        anchors.fill: parent

        Loader {
            id: body
            objectName: "proxiesBody"
            anchors.fill: parent
            active: page.screen !== null
            source: page.tabLayout ? "qrc:/Orvane/Proxies/ProxiesTabView.qml" : "qrc:/Orvane/Proxies/ProxiesListView.qml"
            onLoaded: page.attach(item)
        }

        // The loading card of an entry from the dashboard while groups are still loading.
        Item {
            objectName: "entryLoadingOverlay"
            anchors.fill: parent
            visible: page.screen !== null && page.screen.entryLoadingShown
            MouseArea { anchors.fill: parent }
            // The cloud screens' loading card, at its own size and in its own colours.
            CloudLoadingCard {
                anchors.centerIn: parent
            }
        }
    }

    Component {
        id: settingsSheet
        AdaptiveSheetScaffold {
            id: settingsFrame
            objectName: "proxiesSettingsSheet"
            property var screen: null
            title: L10n.settings
            ProxiesSetting {
                anchors.fill: parent
                screen: settingsFrame.screen
            }
        }
    }

    // Once displayed, and again when the application comes back to the foreground.
    Timer {
        id: displayed
        interval: 0
        onTriggered: if (page.screen) page.screen.pageDisplayed()
    }
    Component.onCompleted: displayed.start()
    Connections {
        target: Qt.application
        function onStateChanged() {
            if (page.isActive(Qt.application))
                displayed.restart()
        }
    }
}
