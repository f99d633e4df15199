pragma ComponentBehavior: Bound
// The rows of a rule list (global or a profile's added rules): selection by check box, edit by
// tap, and moving a row by long press and drag, which stores the new order.
import QtQuick
import Orvane.Theme
import Orvane.Profiles

Column {
    id: list
    objectName: "RuleList"

    required property var model
    signal editRequested(var rule)

    property int dragFrom: -1
    property int dragTo: -1

    // A drop at row `to` (its final place): the list's notifier takes the index before removal.
    function moveRow(from, to) {
        if (from < 0 || to < 0 || from === to)
            return
        list.model.move(from, to > from ? to + 1 : to)
    }
    function rowAt(y) {
        let top = 0
        for (let i = 0; i < rows.count; ++i) {
            const h = rows.itemAt(i).height + list.spacing
            if (y < top + h)
                return i
            top += h
        }
        return rows.count - 1
    }

    spacing: Theme.tokens.spaceXs

    Repeater {
        id: rows
        model: list.model.rules
        RuleItem {
            id: row
            required property var modelData
            required property int index
            width: list.width
            rule: modelData
            selected: list.model.selection.length >= 0 && list.model.isSelected(modelData.id)
            z: dragging ? 1 : 0
            opacity: dragging ? 0.85 : 1
            onSelectToggled: list.model.toggle(modelData.id)
            onEditRequested: list.editRequested(modelData)
            onStepRequested: delta => {
                const next = rows.itemAt(index + delta)
                if (next)
                    next.forceActiveFocus(delta > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason)
            }
            onDraggingChanged: if (dragging) { list.dragFrom = index; list.dragTo = index }
            onDragMoved: y => list.dragTo = list.rowAt(y)
            onDragEnded: {
                const from = list.dragFrom
                const to = list.dragTo
                list.dragFrom = -1
                list.dragTo = -1
                list.moveRow(from, to)
            }
            Rectangle {
                objectName: "dropMarker"
                visible: list.dragFrom >= 0 && list.dragTo === row.index && list.dragTo !== list.dragFrom
                width: parent.width
                height: 2
                y: list.dragTo > list.dragFrom ? parent.height : -2
                color: Theme.primary
            }
        }
    }
}
