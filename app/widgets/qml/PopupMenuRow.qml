// One item of a popup menu: icon and label at 15 px; a dangerous item in the error colours; a
// disabled one (no action and no sub-items) at 30 % and inert.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls

Column {
    id: entry

    required property var modelData
    readonly property var item: modelData.item
    readonly property bool hasSub: (item.subItems || []).length > 0
    readonly property bool enabledItem: hasSub || typeof item.action === "function"
    readonly property bool danger: item.danger === true
    readonly property string icon: item.icon || ""
    readonly property color foreground: {
        const c = danger ? Theme.onError : Theme.onSurface
        return enabledItem ? c : Theme.withAlpha(c, 77 / 255)
    }
    readonly property real naturalWidth: Math.max(200, Theme.tokens.spaceXl + (icon.length > 0 ? 19 + Theme.tokens.spaceXl : 0) + label.implicitWidth + 64)
    signal triggered(var item)

    Rectangle {
        objectName: "PopupMenuItem"
        property string text: entry.item.label
        width: parent.width
        height: Theme.tokens.spaceXl + label.height + Theme.tokens.spaceXl
        color: "transparent"
        // The fill is a rounded shape reaching past the row's inner edges, cut by the row: only
        // the corners shared with the card are rounded.
        Item {
            anchors.fill: parent
            clip: true
            Rectangle {
                readonly property real above: entry.modelData.first ? 0 : radius
                readonly property real below: entry.modelData.last ? 0 : radius
                y: -above
                width: parent.width
                height: parent.height + above + below
                radius: Theme.tokens.commonCardRadius
                color: entry.danger ? Theme.error : "transparent"
                StateLayer {
                    anchors.fill: parent
                    radius: parent.radius
                    tint: entry.foreground
                    hovered: area.hovered && entry.enabledItem
                    pressed: area.down && entry.enabledItem
                }
            }
        }
        Row {
            x: Theme.tokens.spaceXl
            y: Theme.tokens.spaceXl
            spacing: Theme.tokens.spaceXl
            Icon {
                visible: entry.icon !== ""
                anchors.verticalCenter: parent.verticalCenter
                name: entry.icon
                size: 19
                color: entry.foreground
            }
            Text {
                id: label
                objectName: "label"
                textFormat: Text.PlainText
                text: entry.item.label
                font.family: Theme.bodyMedium.font.family
                font.pixelSize: Theme.tokens.popupMenuLabel.pixelSize
                color: entry.foreground
            }
        }
        // A screen reader finds the entry by its label and presses it as a click does.
        PressArea {
            id: area
            anchors.fill: parent
            cursorShape: entry.enabledItem ? Qt.PointingHandCursor : Qt.ArrowCursor
            text: entry.item.label
            Accessible.role: Accessible.MenuItem
            onClicked: if (entry.enabledItem) entry.triggered(entry.item)
        }
    }
    Rectangle {
        visible: !entry.modelData.last
        width: parent.width
        height: 1
        color: Theme.outlineVariant
    }
}
