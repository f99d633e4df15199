pragma ComponentBehavior: Bound
// The sort sheet: its own copy of the list, moved by long press and drag; the check button hands
// the new order to the controller (which keeps the first profile only).
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n

AdaptiveSheetScaffold {
    id: sheet
    objectName: "ReorderableProfilesSheet"

    property var profiles: []
    property var model: null
    property var order: []
    property int dragFrom: -1
    property int dragTo: -1

    title: L10n.profilesSort
    implicitWidth: Theme.tokens.sheetWidth
    Component.onCompleted: order = profiles.slice()

    // A move as the list reports it (b counted before the removal).
    function move(a, b) {
        if (a < b)
            b -= 1
        const next = order.slice()
        const moved = next.splice(a, 1)[0]
        next.splice(b, 0, moved)
        order = next
    }
    function save() {
        const ids = order.map(p => p.id)
        const model = sheet.model
        sheet.BaseNavigator.pop()
        if (model)
            model.reorder(ids)
    }

    actions: [
        IconButton {
            objectName: "saveOrderButton"
            text: L10n.save
            iconName: "check"
            iconSize: sheet.sheetType === "bottomSheet" ? Theme.tokens.iconSizeLg : Theme.tokens.iconSize
            tonal: true
            onClicked: sheet.save()
        }
    ]

    // Its own height, not the sheet's: a bottom sheet takes its height from the body, so a body
    // that filled the sheet would size itself from itself.
    Column {
        width: parent.width
        padding: Theme.tokens.spaceXl
        spacing: Theme.tokens.spaceXxs
        Repeater {
            model: sheet.order
            Rectangle {
                id: row
                required property var modelData
                required property int index
                objectName: "sortRow"
                width: parent.width - Theme.tokens.spaceXxxl
                height: Theme.tokens.controlHeightLarge
                radius: index === 0 || index === sheet.order.length - 1 ? Theme.tokens.radiusLg : Theme.tokens.radiusXs
                color: sheet.dragFrom === index ? Theme.secondaryContainer : Theme.surfaceContainer
                Text {
                    textFormat: Text.PlainText
                    x: Theme.tokens.spaceXl
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 64
                    elide: Text.ElideRight
                    text: row.modelData.label
                    font: Theme.bodyLarge.font
                    color: Theme.onSurface
                }
                Icon {
                    objectName: "dragHandle"
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.tokens.spaceXl
                    anchors.verticalCenter: parent.verticalCenter
                    name: "drag_handle"
                    size: 22
                    color: Theme.onSurfaceVariant
                    MouseArea {
                        anchors.fill: parent
                        anchors.margins: -Theme.tokens.spaceMd
                        preventStealing: sheet.dragFrom >= 0
                        onPressAndHold: { sheet.dragFrom = row.index; sheet.dragTo = row.index }
                        onPositionChanged: mouse => {
                            if (sheet.dragFrom < 0)
                                return
                            const y = mapToItem(row.parent, mouse.x, mouse.y).y
                            sheet.dragTo = Math.max(0, Math.min(sheet.order.length - 1, Math.floor((y - 16) / 58)))
                        }
                        onReleased: {
                            const from = sheet.dragFrom
                            const to = sheet.dragTo
                            sheet.dragFrom = -1
                            sheet.dragTo = -1
                            if (from >= 0 && to !== from)
                                sheet.move(from, to > from ? to + 1 : to)
                        }
                    }
                }
            }
        }
    }
}
