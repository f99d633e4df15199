// An outlined text field of minLines to maxLines lines: the text soft-wraps, the box grows with
// it up to maxLines and then scrolls, keeping the caret in view. Return does not break the line:
// it emits accepted(), as a one-line field does, so a one-line value is edited exactly as
// before. A one-line frame is as tall as the one-line field's (56), with the same room for the
// floating label above it.
import QtQuick
import QtQuick.Templates as T
import Orvane.Theme
import Orvane.Controls

FocusScope {
    id: control

    property string label: ""
    property alias text: area.text
    property string placeholderText: ""
    // What a screen reader calls the field: its label, else its hint.
    property string accessibleName: label.length > 0 ? label : placeholderText
    property string suffixText: ""
    property alias inputMethodHints: area.inputMethodHints
    property alias readOnly: area.readOnly
    property int minLines: 1
    property int maxLines: 5
    readonly property alias textArea: area
    readonly property bool floating: area.activeFocus || area.text.length > 0 || area.preeditText.length > 0
    // One line of the body text style (24 at text scale 1), as the one-line field's line.
    readonly property real lineHeight: Theme.bodyLarge.lineHeight
    readonly property int visibleLines: Math.max(minLines, Math.min(maxLines, area.lineCount))
    // Centres a single line in the 56 box; every further line adds its own height.
    readonly property real verticalPadding: Math.max(Theme.tokens.spaceMd, (56 - lineHeight) / 2)

    // The user changed the text (a change while the field has the focus).
    signal textEdited()
    signal accepted()

    function moveFocus(forward) {
        const next = area.nextItemInFocusChain(forward)
        if (next && next !== area)
            next.forceActiveFocus(Qt.TabFocusReason)
    }

    implicitWidth: Theme.tokens.controlMinWidth
    implicitHeight: frame.labelRoom + visibleLines * lineHeight + 2 * verticalPadding

    TextFieldFrame {
        id: frame
        y: labelRoom
        width: parent.width
        height: parent.height - labelRoom
        focused: area.activeFocus
        hovered: hover.hovered
        floating: control.floating
        label: control.label
        labelX: scroller.x
        restingCentreY: control.verticalPadding + control.lineHeight / 2
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.IBeamCursor
    }
    MouseArea {
        // A press on the padding around the text (under the text area) still lands in the field.
        anchors.fill: parent
        cursorShape: Qt.IBeamCursor
        onPressed: area.forceActiveFocus()
    }

    Flickable {
        id: scroller
        objectName: "scroller"
        x: Theme.tokens.spaceXl
        y: frame.y + control.verticalPadding
        width: control.width - x - (suffix.visible ? suffix.width + Theme.tokens.spaceXxl : 16)
        height: control.visibleLines * control.lineHeight
        contentWidth: width
        contentHeight: area.contentHeight
        clip: true
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        onContentHeightChanged: returnToBounds()

        T.TextArea {
            id: area
            objectName: "textArea"
            Accessible.name: control.accessibleName
            // Lines are laid out at the style's height, the glyphs in the middle of each.
            y: lines.glyphOffset
            width: scroller.width
            // The template leaves its height unset, and the text draws only inside it.
            height: contentHeight
            padding: 0
            focus: true
            wrapMode: TextEdit.Wrap
            font: Theme.bodyLarge.font
            color: enabled ? Theme.onSurface : Theme.withAlpha(Theme.onSurface, 0.38)
            selectionColor: Theme.tokens.selection
            selectedTextColor: Theme.onSurface
            selectByMouse: true

            onTextChanged: {
                if (!area.activeFocus)
                    return
                // One value on soft-wrapped lines: a control character the user types or pastes
                // (a tab, a line break) would be stored without showing, so it never stays.
                // Removing it changes the text again, which takes the next one. A starting value
                // shows as it is given.
                const stray = area.text.search(/[\x00-\x1f\x7f]/)
                if (stray >= 0) {
                    area.remove(stray, stray + 1)
                    return
                }
                control.textEdited()
            }
            onCursorRectangleChanged: {
                const top = cursorRectangle.y
                const bottom = top + cursorRectangle.height
                if (top < scroller.contentY)
                    scroller.contentY = top
                else if (bottom > scroller.contentY + scroller.height)
                    scroller.contentY = bottom - scroller.height
            }
            // Tab moves the focus, as in a one-line field, instead of typing a tab.
            Keys.onTabPressed: event => { event.accepted = true; control.moveFocus(true) }
            Keys.onBacktabPressed: event => { event.accepted = true; control.moveFocus(false) }
            Keys.onReturnPressed: event => { event.accepted = true; control.accepted() }
            Keys.onEnterPressed: event => { event.accepted = true; control.accepted() }
        }
    }
    FixedLineHeight {
        id: lines
        document: area.textDocument
        lineHeight: control.lineHeight
    }
    Text {
        objectName: "placeholder"
        textFormat: Text.PlainText
        x: scroller.x
        y: scroller.y
        width: scroller.width
        visible: area.text.length === 0 && area.preeditText.length === 0 && control.placeholderText.length > 0
        text: control.placeholderText
        elide: Text.ElideRight
        font: area.font
        // The hint shows only while the label floats out of its way.
        color: control.floating || control.label.length === 0 ? Theme.tokens.inputHint.color : "transparent"
    }
    Text {
        id: suffix
        objectName: "suffix"
        textFormat: Text.PlainText
        visible: control.suffixText.length > 0
        text: control.suffixText
        anchors.right: parent.right
        anchors.rightMargin: Theme.tokens.spaceXl
        y: scroller.y + (control.lineHeight - height) / 2
        font: Theme.bodyLarge.font
        color: Theme.onSurfaceVariant
    }
}
