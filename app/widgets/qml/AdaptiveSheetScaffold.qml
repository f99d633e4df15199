// The frame of sheet content, matched to the form it opened in (sheetType "page",
// "bottomSheet" or "sideSheet"): a drag handle and a title row in a bottom sheet; a page frame
// with a close button (when there are no actions) in a side sheet; a page frame on a page.
import QtQuick
import Orvane.Widgets
import QtQuick.Layouts
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n

Item {
    id: sheet
    objectName: "AdaptiveSheetScaffold"

    property string sheetType: "page"
    property string title: ""
    property font titleFont: Theme.titleLarge.font
    property list<Item> actions
    default property alias body: bodyHost.data
    readonly property bool isBottom: sheetType === "bottomSheet"
    readonly property bool isSide: sheetType === "sideSheet"
    readonly property bool showClose: isSide && actions.length === 0
    readonly property bool centredTitle: isBottom && actions.length === 0

    implicitWidth: Theme.tokens.sheetWidth
    implicitHeight: isBottom ? handle.height + Theme.tokens.spaceXl + titleBar.height + Math.max(bodyHost.childrenRect.height, Theme.tokens.controlHeight) : 640

    Rectangle {
        anchors.fill: parent
        color: sheet.isBottom ? "transparent" : Theme.surface
    }
    Rectangle {
        id: handle
        objectName: "dragHandle"
        visible: sheet.isBottom
        width: 32
        height: sheet.isBottom ? 4 : 0
        radius: 2
        color: Theme.onSurfaceVariant
        anchors.horizontalCenter: parent.horizontalCenter
        y: Theme.tokens.spaceXl
    }
    Item {
        id: titleBar
        objectName: "titleBar"
        y: sheet.isBottom ? handle.y + handle.height : 0
        x: sheet.isBottom ? 8 : 0
        width: parent.width - (sheet.isBottom ? Theme.tokens.spaceXl : 0)
        height: Theme.tokens.controlHeightLarge
        IconButton {
            id: backButton
            objectName: "backButton"
            anchors.left: parent.left
            anchors.leftMargin: Theme.tokens.spaceXs
            anchors.verticalCenter: parent.verticalCenter
            // The automatic back button: not in a bottom sheet, not in a side sheet with a close button.
            visible: !sheet.isBottom && !sheet.showClose && sheet.BaseNavigator.canPop
            iconName: "arrow_back"
            text: L10n.back
            onClicked: sheet.BaseNavigator.navigator.back()
        }
        Text {
            objectName: "title"
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            x: sheet.centredTitle ? (parent.width - width) / 2 : (backButton.visible ? backButton.x + backButton.width + 8 : 16)
            width: Math.min(implicitWidth, parent.width - Theme.tokens.spaceXxxl - actionRow.width)
            text: sheet.title
            font: sheet.titleFont
            color: Theme.onSurface
            elide: Text.ElideRight
        }
        ActionRow {
            id: actionRow
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            IconButton {
                objectName: "closeButton"
                visible: sheet.showClose
                iconName: "close"
                text: L10n.close
                onClicked: sheet.BaseNavigator.pop()
            }
            Repeater {
                model: sheet.actions
                delegate: Item {
                    required property Item modelData
                    width: modelData.width
                    height: modelData.height
                    Component.onCompleted: modelData.parent = this
                }
            }
        }
    }
    Item {
        id: bodyHost
        objectName: "body"
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
    }
}
