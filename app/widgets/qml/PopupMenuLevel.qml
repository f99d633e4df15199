// One level of a popup menu: the items, or (slid in from the right over them, 250 ms) the
// sub-menu of the item that opened it under a back row with its label. Items are maps
// {label, action (function; absent: disabled), icon, danger, subItems}.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n

Item {
    id: level
    objectName: "PopupMenuLevel"

    property var items: []
    property var subItems: []
    property string subTitle: ""
    property bool showSub: false
    // Whether the first row meets the card's top edge (a sub-menu's rows sit under its back row).
    property bool atTop: true
    property real itemsWidth: 200
    // 0: the items, 1: the sub-menu.
    property real value: showSub ? 1 : 0
    Behavior on value { NumberAnimation { duration: 250 } }
    // A leaf item was pressed (the menu closes the popup, then runs the action).
    signal activated(var item)

    function openSub(item) {
        subItems = item.subItems
        subTitle = item.label
        showSub = true
    }

    clip: true
    implicitWidth: showSub ? Math.max(itemsWidth, sub.naturalWidth) : itemsWidth
    implicitHeight: showSub ? sub.implicitHeight : itemColumn.implicitHeight

    Column {
        id: itemColumn
        objectName: "items"
        width: level.width
        x: -level.value * level.width
        opacity: 1 - level.value
        enabled: !level.showSub
        Repeater {
            id: rows
            model: level.items.map((item, i) => ({ item: item, first: i === 0 && level.atTop,
                                                    last: i === level.items.length - 1 }))
            delegate: PopupMenuRow { width: parent ? parent.width : 200 }
            onItemAdded: (index, row) => {
                level.itemsWidth = Math.max(level.itemsWidth, row.naturalWidth)
                row.triggered.connect(item => item.subItems && item.subItems.length > 0 ? level.openSub(item)
                                                                                       : level.activated(item))
            }
        }
    }
    Column {
        id: sub
        objectName: "subMenu"
        width: level.width
        x: (1 - level.value) * level.width
        opacity: level.value
        visible: level.value > 0
        enabled: level.showSub
        property real naturalWidth: Math.max(200, subLoader.implicitWidth)
        Row {
            leftPadding: Theme.tokens.spaceMd
            topPadding: Theme.tokens.spaceSm
            bottomPadding: Theme.tokens.spaceXxs
            spacing: Theme.tokens.spaceXs
            IconButton {
                objectName: "subMenuBack"
                text: L10n.back
                iconName: "arrow_back"
                iconSize: Theme.tokens.iconSizeMd
                implicitWidth: 34
                implicitHeight: 34
                iconColor: Theme.withAlpha(Theme.onSurfaceVariant, 0.8)
                onClicked: level.showSub = false
            }
            Text {
                objectName: "subMenuTitle"
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: level.subTitle
                font: Theme.bodySmall.font
                color: Theme.withAlpha(Theme.onSurfaceVariant, 0.8)
            }
        }
        Loader {
            id: subLoader
            width: parent.width
            active: level.subItems.length > 0
            source: "PopupMenuLevel.qml"
            onLoaded: {
                item.atTop = false
                item.items = Qt.binding(() => level.subItems)
                item.activated.connect(level.activated)
            }
        }
    }
}
