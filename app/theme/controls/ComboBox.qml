// An editable (or plain) drop-down in the outlined field look; the list opens in a menu-coloured
// popup below the field.
import QtQuick
import QtQuick.Templates as T
import Orvane.Theme

T.ComboBox {
    id: control

    implicitWidth: Math.max(200, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 56
    leftPadding: 16
    rightPadding: 48
    font: Theme.bodyLarge.font
    editable: true

    delegate: T.ItemDelegate {
        id: item
        required property var model
        required property int index
        width: item.ListView.view ? item.ListView.view.width : implicitWidth
        implicitHeight: 48
        leftPadding: 16
        rightPadding: 16
        highlighted: item.ListView.isCurrentItem
        contentItem: Text {
            textFormat: Text.PlainText
            text: item.model.modelData !== undefined ? item.model.modelData : (item.model.text !== undefined ? item.model.text : "")
            font: Theme.bodyMedium.font
            color: Theme.tokens.dropdownText.color
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            color: item.highlighted ? Theme.withAlpha(Theme.onSurface, 0.08) : "transparent"
        }
    }

    indicator: Icon {
        objectName: "arrow"
        x: control.width - width - 16
        y: (control.height - height) / 2
        name: "arrow_drop_down"
        rotation: control.popup.visible ? 180 : 0
    }

    contentItem: T.TextField {
        objectName: "editor"
        text: control.editable ? control.editText : control.displayText
        enabled: control.editable
        readOnly: control.down
        inputMethodHints: control.inputMethodHints
        validator: control.validator
        selectByMouse: control.selectTextByMouse
        font: control.font
        color: Theme.onSurface
        selectionColor: Theme.tokens.selection
        selectedTextColor: Theme.onSurface
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        objectName: "background"
        implicitWidth: 200
        implicitHeight: 56
        radius: Theme.tokens.inputRadius
        color: "transparent"
        border.width: control.activeFocus ? 2 : 1
        border.color: control.activeFocus ? Theme.tokens.inputBorderFocused : Theme.outline
    }

    popup: T.Popup {
        y: control.height + 4
        width: control.width
        implicitHeight: Math.min(contentItem.implicitHeight + 16, 320)
        topPadding: 8
        bottomPadding: 8

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.delegateModel
            currentIndex: control.highlightedIndex
        }

        background: Rectangle {
            radius: 4
            color: Theme.tokens.menuBackground
            border.width: 0.5
            border.color: Theme.outlineVariant
        }
    }
}
