// A row of a list-editing page: a filled card with rounded outer corners on the first and last
// rows, a check box, and a divider below all but the last. While the page is selecting, a tap
// toggles the row's selection; otherwise it opens the row for editing. A long press lifts the row;
// dragging moves it and the drop reorders the list.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls

Item {
    id: row
    objectName: "CommonSelectedInputListItem"

    required property int index
    required property string key
    required property string value
    required property bool selected
    required property bool first
    required property bool last
    property ListEditModel editModel: null
    property bool showSubtitle: false
    readonly property bool selecting: editModel ? editModel.selectionCount > 0 : false
    property bool dragging: false
    // How far the lifted row follows the pointer from its place.
    property real dragOffset: 0

    height: 64
    z: dragging ? 10 : 0
    // A screen reader names the row by its entry; a press does what a tap does.
    Accessible.role: Accessible.ListItem
    Accessible.name: row.key
    Accessible.description: row.showSubtitle ? row.value : ""
    Accessible.selectable: true
    Accessible.selected: row.selected
    Accessible.onPressAction: row.press()
    // The keyboard presses it as a tap does; only Tab gives it the keyboard.
    activeFocusOnTab: true
    Keys.onSpacePressed: event => { if (!event.isAutoRepeat) row.press() }
    Keys.onReturnPressed: event => { if (!event.isAutoRepeat) row.press() }
    Keys.onEnterPressed: event => { if (!event.isAutoRepeat) row.press() }
    function press() {
        if (!row.editModel)
            return
        if (row.selecting)
            row.editModel.toggleSelected(row.key)
        else
            row.editModel.requestEdit(row.key)
    }
    FocusRing {
        shown: row.activeFocus
        radius: Theme.tokens.radiusXs
    }
    transform: Translate { y: row.dragOffset }
    scale: dragging ? 1.02 : 1

    // The slot the lifted row is over, in the index convention of a drop: a row dropped further
    // down names the index before the move, one past its slot.
    function dropIndex() {
        const count = editModel ? editModel.count : 0
        const slot = Math.max(0, Math.min(count - 1, index + Math.round(dragOffset / height)))
        return slot > index ? slot + 1 : slot
    }

    Rectangle {
        id: card
        anchors.fill: parent
        color: row.selected ? Theme.withAlpha(Theme.secondaryContainer, 204 / 255) : Theme.surfaceContainerHigh
        radius: row.dragging || row.first || row.last ? Theme.tokens.radiusXlMinus : 0
        // Square the inner corners of the first and last rows.
        Rectangle {
            visible: !row.dragging && row.first && !row.last
            anchors.bottom: parent.bottom
            width: parent.width
            height: card.radius
            color: card.color
        }
        Rectangle {
            visible: !row.dragging && row.last && !row.first
            anchors.top: parent.top
            width: parent.width
            height: card.radius
            color: card.color
        }
    }
    Column {
        x: Theme.tokens.spaceXl
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 72
        Text {
            objectName: "title"
            textFormat: Text.PlainText
            width: parent.width
            text: row.key
            font: Theme.bodyLarge.font
            color: Theme.onSurface
            elide: Text.ElideRight
        }
        Text {
            objectName: "subtitle"
            textFormat: Text.PlainText
            visible: row.showSubtitle
            width: parent.width
            text: row.value
            font: Theme.bodyMedium.font
            color: Theme.onSurfaceVariant
            elide: Text.ElideRight
        }
    }
    MouseArea {
        id: area
        objectName: "rowArea"
        anchors.fill: parent
        pressAndHoldInterval: 400
        preventStealing: row.dragging
        property real pressY: 0
        onPressed: mouse => pressY = mapToItem(row.parent, mouse.x, mouse.y).y
        onClicked: row.press()
        onPressAndHold: row.dragging = true
        onPositionChanged: mouse => {
            if (row.dragging)
                row.dragOffset = mapToItem(row.parent, mouse.x, mouse.y).y - pressY
        }
        onReleased: row.drop()
        onCanceled: {
            row.dragging = false
            row.dragOffset = 0
        }
    }
    function drop() {
        if (!dragging)
            return
        const target = dropIndex()
        dragging = false
        dragOffset = 0
        if (editModel && target !== index)
            editModel.reorder(index, target)
    }
    CommonCheckBox {
        objectName: "check"
        anchors.right: parent.right
        anchors.rightMargin: Theme.tokens.spaceXl
        anchors.verticalCenter: parent.verticalCenter
        checked: row.selected
        onToggled: if (row.editModel) row.editModel.toggleSelected(row.key)
    }
    Rectangle {
        objectName: "divider"
        visible: !row.dragging && !row.last
        anchors.bottom: parent.bottom
        x: 14
        width: parent.width - 28
        height: 1
        color: Theme.outlineVariant
    }
}
