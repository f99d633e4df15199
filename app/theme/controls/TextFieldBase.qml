// A Material 3 text field with a floating label; `filled` chooses the filled look (container
// and bottom indicator) over the outlined one.
import QtQuick
import QtQuick.Templates as T
import Orvane.Theme

T.TextField {
    id: control

    property string label: ""
    property bool filled: false
    readonly property bool floating: activeFocus || text.length > 0 || preeditText.length > 0
    readonly property color indicatorColor: activeFocus ? Theme.tokens.inputBorderFocused
                                            : hovered ? Theme.onSurface : Theme.outline

    implicitWidth: Math.max(200, implicitBackgroundWidth + leftInset + rightInset)
    implicitHeight: 56
    leftPadding: 16
    rightPadding: 16
    topPadding: filled && label.length > 0 ? 24 : 16
    bottomPadding: filled && label.length > 0 ? 8 : 16
    font: Theme.bodyLarge.font
    color: enabled ? Theme.onSurface : Theme.withAlpha(Theme.onSurface, 0.38)
    selectionColor: Theme.tokens.selection
    selectedTextColor: Theme.onSurface
    // The hint shows only while the label floats out of its way.
    placeholderTextColor: floating || label.length === 0 ? Theme.tokens.inputHint.color : "transparent"
    verticalAlignment: TextInput.AlignVCenter

    background: Rectangle {
        objectName: "background"
        implicitWidth: 200
        implicitHeight: 56
        radius: control.filled ? 0 : Theme.tokens.inputRadius
        color: control.filled ? Theme.tokens.inputFill : "transparent"
        border.width: control.filled ? 0 : (control.activeFocus ? 2 : 1)
        border.color: control.indicatorColor

        Rectangle {
            objectName: "activeIndicator"
            visible: control.filled
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: control.activeFocus ? 2 : 1
            color: control.indicatorColor
        }

        // The label; on the outlined field its box covers the border where it floats.
        Rectangle {
            objectName: "labelBox"
            visible: control.label.length > 0
            x: control.leftPadding - 4
            y: control.floating ? (control.filled ? 6 : -height / 2) : (parent.height - height) / 2
            width: childrenRect.width + 8
            height: childrenRect.height
            color: control.floating && !control.filled ? Theme.surface : "transparent"

            Text {
                objectName: "label"
                x: 4
                text: control.label
                font.family: Theme.bodyLarge.font.family
                font.pixelSize: control.floating ? Theme.bodySmall.pixelSize : Theme.bodyLarge.pixelSize
                color: control.activeFocus ? Theme.tokens.inputFloatingLabelFocused : Theme.tokens.inputFloatingLabel
            }
            Behavior on y { NumberAnimation { duration: 150 } }
        }
    }
}
