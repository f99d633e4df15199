// One added rule in a list: a check box for the selection and the rule line in the code font;
// tapping the row edits the rule.
import QtQuick
import Orvane.Theme
import Orvane.Controls

Rectangle {
    id: item
    objectName: "RuleItem"

    required property var rule
    property bool selected: false
    signal selectToggled()
    signal editRequested()
    // A long press starts moving the row; the list follows the pointer (list coordinates).
    signal dragMoved(real y)
    signal dragEnded()
    property bool dragging: false

    implicitHeight: Math.max(Theme.tokens.controlHeightLarge, line.implicitHeight + Theme.tokens.spaceXxl)
    radius: Theme.tokens.radiusMd
    // A screen reader names the row by its rule line; a press edits it, as a tap does.
    Accessible.role: Accessible.ListItem
    Accessible.name: item.rule.value
    Accessible.selectable: true
    Accessible.selected: item.selected
    Accessible.onPressAction: item.editRequested()
    // The keyboard edits it as a tap does; Up and Down ask for the row above or below.
    signal stepRequested(int delta)
    activeFocusOnTab: true
    Keys.onSpacePressed: event => { if (!event.isAutoRepeat) item.editRequested() }
    Keys.onReturnPressed: event => { if (!event.isAutoRepeat) item.editRequested() }
    Keys.onEnterPressed: event => { if (!event.isAutoRepeat) item.editRequested() }
    Keys.onUpPressed: item.stepRequested(-1)
    Keys.onDownPressed: item.stepRequested(1)
    color: selected ? Theme.withAlpha(Theme.secondaryContainer, 0.6) : "transparent"

    MouseArea {
        id: area
        objectName: "ruleArea"
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: item.dragging
        onClicked: item.editRequested()
        onPressAndHold: item.dragging = true
        onPositionChanged: mouse => {
            if (item.dragging)
                item.dragMoved(item.mapToItem(item.parent, mouse.x, mouse.y).y)
        }
        onReleased: {
            if (item.dragging) {
                item.dragging = false
                item.dragEnded()
            }
        }
        onCanceled: item.dragging = false
    }
    // Only Tab and the arrow keys give the row the keyboard (a click does not).
    FocusRing {
        radius: item.radius
        shown: item.activeFocus
    }
    StateLayer {
        anchors.fill: parent
        tint: Theme.onSurface
        hovered: area.containsMouse
        pressed: area.pressed
    }
    CommonCheckBox {
        id: box
        objectName: "ruleCheckBox"
        anchors.left: parent.left
        anchors.leftMargin: Theme.tokens.spaceMd
        anchors.verticalCenter: parent.verticalCenter
        checked: item.selected
        onClicked: item.selectToggled()
    }
    Text {
        id: line
        objectName: "ruleText"
        textFormat: Text.PlainText
        anchors.left: box.right
        anchors.leftMargin: Theme.tokens.spaceMd
        anchors.right: parent.right
        anchors.rightMargin: Theme.tokens.spaceXl
        anchors.verticalCenter: parent.verticalCenter
        text: item.rule.value
        wrapMode: Text.WrapAnywhere
        maximumLineCount: 3
        elide: Text.ElideRight
        font.family: "JetBrains Mono"
        font.pixelSize: Theme.bodyMedium.font.pixelSize
        color: Theme.onSurface
    }
}
