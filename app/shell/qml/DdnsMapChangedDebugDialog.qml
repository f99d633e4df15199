// The DDNS map report for test accounts: a box of the requested size with the report text,
// selectable, in a scrolling area whose bar always shows. A later report replaces the text while
// the dialog stays open (textSource tells).
import QtQuick
import QtQuick.Templates as T
import Orvane.Theme
import Orvane.Controls
import Orvane.Widgets

CommonDialog {
    id: dialog
    objectName: "DdnsMapChangedDebugDialog"

    property var textSource
    property real boxWidth: 480
    property real boxHeight: 320
    property string closeText

    preferredContentSize: Qt.size(boxWidth, boxHeight)

    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }

    Flickable {
        id: area
        objectName: "reportArea"
        width: dialog.boxWidth
        height: dialog.boxHeight
        clip: true
        contentWidth: width
        contentHeight: report.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        T.ScrollBar.vertical: CommonScrollBar {
            objectName: "reportScrollBar"
            policy: T.ScrollBar.AlwaysOn
            thumbVisible: true
        }
        TextEdit {
            id: report
            objectName: "reportText"
            width: area.width - Theme.tokens.spaceLg
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            // Rich text only for the line height of 1.35, which plain text cannot carry; the
            // report itself is escaped and keeps its line breaks.
            text: "<div style=\"line-height:135%; white-space:pre-wrap\">"
                  + dialog.escaped(dialog.textSource ? dialog.textSource.text : "") + "</div>"
            color: Theme.onSurface
            selectionColor: Theme.withAlpha(Theme.primary, 0.3)
            selectedTextColor: Theme.onSurface
            font.family: "JetBrains Mono"
            font.pixelSize: Theme.bodySmall.pixelSize
            textFormat: TextEdit.RichText
        }
    }

    actions: [
        TextButton {
            objectName: "closeButton"
            text: dialog.closeText
            onClicked: BaseNavigator.pop(null)
        }
    ]
}
