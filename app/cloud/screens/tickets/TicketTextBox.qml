// An input of the ticket screens: an optional caption above a bordered box holding a multi-line
// entry, with an optional fixed text in front of what is typed (the subject prefix).
import QtQuick
import QtQuick.Templates as T
import Orvane.Theme
import Orvane.CloudKit

Column {
    id: box

    property string caption: ""
    property string prefix: ""
    property string hint: ""
    property int minimumLines: 1
    property int maximumLines: 1
    property alias text: area.text
    readonly property alias area: area

    spacing: Theme.tokens.spaceSm

    Text {
        objectName: "caption"
        textFormat: Text.PlainText
        visible: box.caption.length > 0
        text: box.caption
        font: Theme.labelLarge.font
        color: Theme.onSurfaceVariant
    }
    Rectangle {
        objectName: "frame"
        width: box.width
        readonly property real lineHeight: area.font.pixelSize * 1.45
        height: Math.min(Math.max(area.implicitHeight, lineHeight * box.minimumLines + 20), lineHeight * box.maximumLines + 20)
        radius: 10
        color: Theme.dark ? Theme.surfaceContainerHigh : Theme.surfaceContainerLowest
        border.width: area.activeFocus ? 2 : 1
        border.color: area.activeFocus ? Theme.primary : Theme.outlineVariant
        opacity: box.enabled ? 1 : 0.6

        Text {
            id: prefixText
            objectName: "prefix"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            textFormat: Text.PlainText
            visible: box.prefix.length > 0
            x: 12
            y: 10
            width: visible ? implicitWidth : 0
            text: box.prefix
            font: area.font
            color: Theme.onSurfaceVariant
        }
        Flickable {
            id: scroller
            anchors.fill: parent
            anchors.leftMargin: prefixText.visible ? prefixText.x + prefixText.width + 2 : 0
            contentWidth: width
            contentHeight: area.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            T.TextArea {
                id: area
                objectName: "input"
                Accessible.name: box.caption.length > 0 ? box.caption : box.hint
                width: scroller.width
                // The template leaves its size to the style, and the text and the hint draw only
                // inside it: as tall as what it holds, and at least the whole box, so a click
                // anywhere in the box lands in it.
                implicitHeight: contentHeight + topPadding + bottomPadding
                height: Math.max(implicitHeight, scroller.height)
                leftPadding: prefixText.visible ? 0 : 12
                rightPadding: Theme.tokens.spaceLg
                topPadding: Theme.tokens.spaceMdLg
                bottomPadding: Theme.tokens.spaceMdLg
                wrapMode: TextEdit.Wrap
                enabled: box.enabled
                font: Theme.bodyLarge.font
                color: Theme.onSurface
                selectionColor: Theme.tokens.selection
                selectedTextColor: Theme.onSurface
                // The template draws no hint of its own.
                Text {
                    objectName: "hint"
                    textFormat: Text.PlainText
                    x: area.leftPadding
                    y: area.topPadding
                    width: area.width - area.leftPadding - area.rightPadding
                    visible: area.length === 0 && area.preeditText.length === 0 && box.hint.length > 0
                    text: box.hint
                    wrapMode: Text.Wrap
                    maximumLineCount: Math.max(1, box.minimumLines)
                    elide: Text.ElideRight
                    font: area.font
                    color: Theme.withAlpha(Theme.onSurfaceVariant, 0.85)
                }
                onCursorRectangleChanged: {
                    if (cursorRectangle.y + cursorRectangle.height > scroller.contentY + scroller.height)
                        scroller.contentY = cursorRectangle.y + cursorRectangle.height - scroller.height + 10;
                    else if (cursorRectangle.y < scroller.contentY)
                        scroller.contentY = Math.max(0, cursorRectangle.y - 10);
                }
            }
        }
    }
}
