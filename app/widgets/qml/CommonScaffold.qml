// The page frame: a 56-pixel top area (title or title control, actions, a back button above the
// first page) with a thin loading line along its bottom, the body, and an optional extended
// floating button that shrinks to its icon while the body is scrolled down.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n

Item {
    id: scaffold
    objectName: "CommonScaffold"

    // The page's colour: under the top area, and under the body unless the body paints it itself.
    property color color: Theme.surface
    // False for a body that paints the page colour itself wherever it shows: the software
    // renderer pays for every pixel of a fill even where opaque content hides it.
    property bool bodyBackdrop: true

    property string title: ""
    // Shown in place of the title text when given.
    property Component titleItem: null
    // Shown in place of the frame's own top bar when given (the loading line stays).
    property Component appBar: null
    property bool loading: false
    property alias actions: actionRow.children
    property alias actionSpace: actionRow.space
    default property alias body: bodyHost.data
    property alias floatingActionButton: fabHost.children
    // Whether the floating button shows its label (false while the user scrolls down).
    readonly property alias fabExtended: watcher.extended
    property bool resizeToAvoidBottomInset: true

    implicitWidth: Theme.tokens.sheetWidth
    implicitHeight: 640

    Rectangle {
        objectName: "pageBackdrop"
        // The top bar paints its own.
        visible: scaffold.bodyBackdrop || scaffold.appBar !== null
        width: parent.width
        height: scaffold.bodyBackdrop ? parent.height : topArea.height
        color: scaffold.color
    }

    Item {
        id: topArea
        objectName: "topArea"
        width: parent.width
        height: Theme.tokens.controlHeightLarge

        Loader {
            objectName: "appBar"
            anchors.fill: parent
            active: scaffold.appBar !== null
            sourceComponent: scaffold.appBar
        }
        Rectangle {
            objectName: "topBar"
            anchors.fill: parent
            visible: scaffold.appBar === null
            color: scaffold.color
            Behavior on color { ColorAnimation { duration: 200 } }

            IconButton {
                id: backButton
                objectName: "backButton"
                anchors.left: parent.left
                anchors.leftMargin: Theme.tokens.spaceXs
                anchors.verticalCenter: parent.verticalCenter
                visible: scaffold.BaseNavigator.canPop
                iconName: "arrow_back"
                text: L10n.back
                onClicked: scaffold.BaseNavigator.navigator.back()
            }
            Item {
                anchors.left: backButton.visible ? backButton.right : parent.left
                anchors.leftMargin: backButton.visible ? Theme.tokens.spaceMd : Theme.tokens.spaceXl
                anchors.right: actionRow.left
                anchors.rightMargin: Theme.tokens.spaceMd
                height: parent.height
                Text {
                    objectName: "title"
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    visible: scaffold.titleItem === null
                    text: scaffold.title
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    font: Theme.titleLarge.font
                    color: Theme.onSurface
                    elide: Text.ElideRight
                }
                Loader {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    active: scaffold.titleItem !== null
                    sourceComponent: scaffold.titleItem
                }
            }
            ActionRow {
                id: actionRow
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        LinearProgress {
            objectName: "loadingLine"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 4
            indeterminate: true
            visible: scaffold.loading
        }
    }

    Item {
        id: bodyHost
        objectName: "body"
        anchors.top: topArea.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
    }
    ScrollDirectionWatcher {
        id: watcher
        target: bodyHost
    }
    Item {
        id: fabHost
        objectName: "floatingActionButtonHost"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.tokens.spaceXl
        width: childrenRect.width
        height: childrenRect.height
    }
}
