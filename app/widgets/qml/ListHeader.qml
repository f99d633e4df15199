// A section title: label-large, on-surface-variant at 80 %, weight 600, with actions at the
// right; padding 16 / 24 / 8 / 8 (top 8 for the first section).
import QtQuick
import Orvane.Widgets
import Orvane.Theme

Item {
    id: header
    objectName: "ListHeader"
    property string title: ""
    property bool isFirst: false
    property alias actions: actionRow.children
    implicitWidth: Theme.tokens.controlMinWidth
    implicitHeight: (isFirst ? Theme.tokens.spaceMd : Theme.tokens.spaceXxl) + Math.max(titleText.implicitHeight, actionRow.height) + Theme.tokens.spaceMd

    Text {
        id: titleText
        objectName: "title"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        textFormat: Text.PlainText
        x: Theme.tokens.spaceXl
        y: header.isFirst ? 8 : 24
        width: parent.width - Theme.tokens.spaceXl - actionRow.width - Theme.tokens.spaceMd
        text: header.title
        font.family: Theme.labelLarge.font.family
        font.pixelSize: Theme.labelLarge.pixelSize
        font.weight: 600
        color: Theme.withAlpha(Theme.onSurfaceVariant, 204 / 255)
        elide: Text.ElideRight
    }
    ActionRow {
        id: actionRow
        anchors.right: parent.right
        y: titleText.y + (titleText.height - height) / 2
    }
}
