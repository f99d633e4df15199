// One place of the list layout's delegate pool: the header, spacer or card row at entryIndex.
import QtQuick
import Orvane.Proxies
import Orvane.Widgets
import Orvane.Theme

Item {
    id: place

    property var listView: null
    property int entryIndex: -1
    property var entry: ({})
    readonly property var model: listView ? listView.model : null
    readonly property var screen: listView ? listView.screen : null

    function refresh() {
        place.entry = place.model && place.entryIndex >= 0 ? place.model.entryAt(place.entryIndex) : {}
    }

    visible: entryIndex >= 0 && entry.kind !== undefined && entry.kind !== "spacer"
    y: listView ? listView.padding + (entry.start || 0) : 0
    height: entry.extent || 0

    onEntryIndexChanged: refresh()
    Component.onCompleted: refresh()
    Connections {
        target: place.model
        function onEntriesChanged() { place.refresh() }
        function onDataChanged(topLeft, bottomRight) {
            if (place.entryIndex >= topLeft.row && place.entryIndex <= bottomRight.row)
                place.refresh()
        }
    }

    Loader {
        anchors.fill: parent
        active: place.entry.kind === "header"
        sourceComponent: ProxyGroupHeader {
            screen: place.screen
            groupName: place.entry.groupName || ""
            groupType: place.entry.groupType || ""
            groupIcon: place.entry.groupIcon || ""
            selectedName: place.entry.selectedName || ""
            unfolded: place.entry.unfolded === true
            iconStyle: place.screen ? place.screen.iconStyle : "standard"
            onToggle: name => place.listView.toggle(name)
            onLocate: name => place.listView.locate(name)
        }
    }
    Row {
        visible: place.entry.kind === "row"
        spacing: 8
        readonly property int columns: place.screen ? Math.max(1, place.screen.columns) : 1
        readonly property real cardWidth: (place.width - (columns - 1) * 8) / columns
        Repeater {
            model: place.entry.kind === "row" ? parent.columns : 0
            ProxyCard {
                required property int index
                readonly property var slot: place.entry.cards && index < place.entry.cards.length ? place.entry.cards[index] : null
                visible: slot !== null
                width: parent.cardWidth
                height: place.height
                screen: place.screen
                card: slot || ({})
                groupName: place.entry.groupName || ""
                groupType: place.entry.groupType || ""
                cardType: place.screen ? place.screen.cardType : "expand"
                testAccount: place.screen ? place.screen.testAccount : false
            }
        }
    }
}
