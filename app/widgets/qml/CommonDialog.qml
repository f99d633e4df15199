// The dialog frame of the application: title, content and actions, sized to the view: the
// content is min(width - 40, 300) wide (at least 100) and scrolls beyond min(height - 40, 500)
// (but may always take 120).
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls

Rectangle {
    id: dialog
    objectName: "CommonDialog"

    property string title: ""
    default property alias content: contentColumn.data
    property alias actions: actionRow.children
    property real contentLeftPadding: Theme.tokens.spaceXxl
    property real contentRightPadding: Theme.tokens.spaceXxl
    property real contentTopPadding: Theme.tokens.spaceXl
    property real contentBottomPadding: Theme.tokens.spaceXxl
    // The measured view size (0 or less: not measured yet; the window's size stands in).
    property size viewSize: Qt.size(BaseNavigator.navigator ? BaseNavigator.navigator.width : 0,
                                    BaseNavigator.navigator ? BaseNavigator.navigator.height : 0)
    // A dialog with a box of its own size (a report, a log) asks for it here; left empty, the
    // content takes the size that fits the view.
    property size preferredContentSize: Qt.size(0, 0)
    readonly property size contentSize: preferredContentSize.width > 0 && preferredContentSize.height > 0
                                        ? preferredContentSize
                                        : WidgetRules.dialogContentSize(viewSize.width, viewSize.height,
                                                                        Window.width, Window.height)

    // Scrolls the content so `row` (an item inside it) stands at the top of the view, as far as
    // the content allows. Lays the content out first: a row that has just been created has no
    // place yet.
    function reveal(row) {
        contentColumn.forceLayout()
        const top = row.mapToItem(contentColumn, 0, 0).y
        scroller.contentY = WidgetRules.revealScrollOffset(top, scroller.contentHeight, scroller.height)
    }

    radius: Theme.tokens.radiusXl
    color: Theme.tokens.dialogBackground
    Accessible.role: Accessible.Dialog
    Accessible.name: dialog.title
    implicitWidth: contentSize.width + contentLeftPadding + contentRightPadding
    implicitHeight: titleText.y + titleText.height + contentTopPadding + scroller.height + contentBottomPadding
                    + (actionRow.visibleChildren.length > 0 ? actionRow.height + Theme.tokens.spaceXxl : 0)

    Text {
        id: titleText
        objectName: "title"
        textFormat: Text.PlainText
        x: Theme.tokens.spaceXxl
        y: Theme.tokens.spaceXxl
        width: parent.width - 2 * Theme.tokens.spaceXxl
        text: dialog.title
        visible: text.length > 0
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        height: visible ? implicitHeight : 0
        font: Theme.headlineSmall.font
        color: Theme.onSurface
        wrapMode: Text.Wrap
    }
    Flickable {
        id: scroller
        objectName: "content"
        x: dialog.contentLeftPadding
        y: titleText.y + titleText.height + dialog.contentTopPadding
        width: dialog.contentSize.width
        height: Math.min(contentColumn.implicitHeight, dialog.contentSize.height)
        contentWidth: width
        contentHeight: contentColumn.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: contentColumn
            width: scroller.width
        }
    }
    ActionRow {
        id: actionRow
        objectName: "actions"
        anchors.right: parent.right
        anchors.rightMargin: Theme.tokens.spaceXl
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.tokens.spaceXxl
        rightPadding: 0
    }
}
