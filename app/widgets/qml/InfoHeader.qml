// A card header: icon and label (one line unless the card has room for more; cut labels show
// their full text as a tooltip) at the left, actions at the right; with actions the vertical
// padding shrinks by 8.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls

Item {
    id: header
    objectName: "InfoHeader"

    property string label: ""
    property string icon: ""
    property alias actions: actionRow.children
    // Lines the label may wrap to before it is cut (a tall card gives a long label a second line).
    property int labelLines: 1
    property real padding: Theme.tokens.spaceXl
    property real topPadding: actionRow.children.length > 0 ? padding - Theme.tokens.spaceMd : padding
    property real bottomPadding: actionRow.children.length > 0 ? padding - Theme.tokens.spaceMd : padding

    implicitWidth: Theme.tokens.controlMinWidth
    implicitHeight: topPadding + Math.max(Measure.titleSmallHeight * Math.max(1, label.lineCount), actionRow.children.length > 0 ? Measure.titleSmallHeight + Theme.tokens.spaceXl : 0) + bottomPadding

    Row {
        x: header.padding
        y: header.topPadding
        height: parent.height - header.topPadding - header.bottomPadding
        width: parent.width - 2 * header.padding - (actionRow.children.length > 0 ? actionRow.width + Theme.tokens.spaceMd : 0)
        spacing: Theme.tokens.spaceMd
        Icon {
            id: headerIcon
            visible: header.icon !== ""
            anchors.verticalCenter: parent.verticalCenter
            name: header.icon
            size: Theme.tokens.iconSizeLg * Theme.textScale
        }
        TooltipText {
            id: label
            objectName: "label"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - (headerIcon.visible ? headerIcon.width + parent.spacing : 0)
            text: header.label
            font: Theme.titleSmall.font
            color: Theme.onSurfaceVariant
            maximumLineCount: header.labelLines
            wrapMode: header.labelLines > 1 ? Text.Wrap : Text.NoWrap
        }
    }
    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: header.padding
        anchors.verticalCenter: parent.verticalCenter
    }
}
