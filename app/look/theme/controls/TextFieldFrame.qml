// The box of a text field: the outlined border or the filled container with its bottom
// indicator, and the label that floats out of the text's way. Shared by the one-line field and
// the multi-line area so both look the same.
import QtQuick
import Orvane.Theme

Rectangle {
    id: frame
    objectName: "background"

    property bool filled: false
    property bool focused: false
    property bool hovered: false
    property bool floating: false
    property string label: ""
    // Where the label's text starts (the field's left padding).
    property real labelX: 16
    // Where the resting label is centred (the middle of the first line).
    property real restingCentreY: height / 2
    // The floating label of the outlined field stands half above the border. A field keeps this
    // much room above its frame inside its own bounds, so a parent that clips (a scrolling page,
    // a card, a dialog's content) never cuts the label off.
    readonly property real labelRoom: !filled && label.length > 0 ? Math.ceil(Measure.bodySmallHeight / 2) : 0
    readonly property color indicatorColor: focused ? Theme.tokens.inputBorderFocused
                                            : hovered ? Theme.onSurface : Theme.outline

    implicitWidth: Theme.tokens.controlMinWidth
    implicitHeight: Theme.tokens.controlHeightLarge
    radius: filled ? 0 : Theme.tokens.inputRadius
    color: filled ? Theme.tokens.inputFill : "transparent"
    border.width: filled ? 0 : (focused ? 2 : 1)
    border.color: indicatorColor

    Rectangle {
        objectName: "activeIndicator"
        visible: frame.filled
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: frame.focused ? 2 : 1
        color: frame.indicatorColor
    }

    // On the outlined field the label's box covers the border where it floats.
    Rectangle {
        objectName: "labelBox"
        visible: frame.label.length > 0
        x: frame.labelX - 4
        y: frame.floating ? (frame.filled ? 6 : -height / 2) : frame.restingCentreY - height / 2
        width: childrenRect.width + Theme.tokens.spaceMd
        height: childrenRect.height
        color: frame.floating && !frame.filled ? Theme.surface : "transparent"

        Text {
            objectName: "label"
            textFormat: Text.PlainText
            x: Theme.tokens.spaceXs
            text: frame.label
            font.family: Theme.bodyLarge.font.family
            font.pixelSize: frame.floating ? Theme.bodySmall.pixelSize : Theme.bodyLarge.pixelSize
            color: frame.focused ? Theme.tokens.inputFloatingLabelFocused : Theme.tokens.inputFloatingLabel
        }
        Behavior on y { NumberAnimation { duration: 150 } }
    }
}
