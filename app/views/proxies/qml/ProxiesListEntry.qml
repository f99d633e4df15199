// One place of the list layout's delegate pool: the header, spacer or card row of the entry that
// falls on it. Place k shows the entry congruent to k modulo the pool size, so a scroll by one
// entry moves one place only.
import QtQuick
import Orvane.Proxies

Item {
    id: place

    required property int index
    readonly property var pool: parent
    readonly property var listView: pool ? pool.listView : null
    readonly property var model: listView ? listView.model : null
    readonly property var screen: listView ? listView.screen : null
    readonly property int entryIndex: {
        const v = place.listView
        if (!v || v.poolSize <= 0)
            return -1
        const slot = ((place.index - v.first) % v.poolSize + v.poolSize) % v.poolSize
        const entry = v.first + slot
        return entry <= v.last ? entry : -1
    }
    property var entry: ({})

    function refresh() {
        place.entry = place.model && place.entryIndex >= 0 ? place.model.entryAt(place.entryIndex) : {}
    }

    visible: entryIndex >= 0 && entry.kind !== undefined && entry.kind !== "spacer"
    x: listView ? listView.padding : 0
    y: listView ? listView.padding + (entry.start || 0) : 0
    width: pool ? pool.width - 2 * x : 0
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

    ProxyGroupHeader {
        anchors.fill: parent
        visible: place.entry.kind === "header"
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
    Row {
        id: cards
        visible: place.entry.kind === "row"
        spacing: 8
        readonly property var owner: place
        readonly property int columns: place.screen ? Math.max(1, place.screen.columns) : 1
        readonly property real cardWidth: (place.width - (columns - 1) * 8) / columns
        Repeater {
            model: place.entry.kind === "row" ? cards.columns : 0
            ProxyCard {
                id: card
                required property int index
                readonly property var row: parent
                readonly property var owner: row ? row.owner : null
                readonly property var slot: owner && owner.entry.cards && index < owner.entry.cards.length ? owner.entry.cards[index] : null
                visible: slot !== null
                width: row ? row.cardWidth : 0
                height: owner ? owner.height : 0
                screen: owner ? owner.screen : null
                card: slot || ({})
                groupName: owner ? owner.entry.groupName || "" : ""
                groupType: owner ? owner.entry.groupType || "" : ""
                cardType: owner && owner.screen ? owner.screen.cardType : "expand"
                testAccount: owner && owner.screen ? owner.screen.testAccount : false
            }
        }
    }
}
