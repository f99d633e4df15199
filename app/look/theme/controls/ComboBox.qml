// An editable (or plain) drop-down in the outlined field look; the list opens in a menu-coloured
// popup below the field.
import QtQuick
import QtQuick.Templates as T
import Orvane.Theme

T.ComboBox {
    id: control

    implicitWidth: Math.max(Theme.tokens.controlMinWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Theme.tokens.controlHeightLarge
    leftPadding: Theme.tokens.spaceXl
    rightPadding: 48
    font: Theme.bodyLarge.font
    editable: true

    delegate: T.ItemDelegate {
        id: item
        required property var model
        required property int index
        width: item.ListView.view ? item.ListView.view.width : implicitWidth
        implicitHeight: Theme.tokens.controlHeight
        leftPadding: Theme.tokens.spaceXl
        rightPadding: Theme.tokens.spaceXl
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
        implicitWidth: Theme.tokens.controlMinWidth
        implicitHeight: Theme.tokens.controlHeightLarge
        radius: Theme.tokens.inputRadius
        color: "transparent"
        border.width: control.activeFocus ? 2 : 1
        border.color: control.activeFocus ? Theme.tokens.inputBorderFocused : Theme.outline
    }

    popup: T.Popup {
        y: control.height + 4
        width: control.width
        implicitHeight: Math.min(contentItem.implicitHeight + Theme.tokens.spaceXl, 320)
        topPadding: Theme.tokens.spaceMd
        bottomPadding: Theme.tokens.spaceMd

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.delegateModel
            currentIndex: control.highlightedIndex
        }

        background: Rectangle {
            radius: Theme.tokens.radiusXs
            color: Theme.tokens.menuBackground
            border.width: 0.5
            border.color: Theme.outlineVariant
        }
    }
}
