// A group's header card in the list layout: icon, name, type and selected proxy; while unfolded
// a locate and a latency button; and the fold button. Pressing the card folds or unfolds it.
import QtQuick
import Orvane.Proxies
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n

CommonCard {
    id: header
    objectName: "ListHeader"

    property var screen: null
    property string groupName: ""
    property string groupType: ""
    property string groupIcon: ""
    property string selectedName: ""
    property bool unfolded: false
    // Another copy of this header lies over it (the list's pinned one): the keyboard and a screen
    // reader go to that copy only, where its ring shows.
    property bool covered: false
    property string iconStyle: "standard"
    readonly property bool testing: screen ? screen.testingGroups.indexOf(groupName) >= 0 : false
    signal toggle(string name)
    signal locate(string name)

    // The one colour the header lies on, when it does: its background is then drawn like a proxy
    // card's, opaque on that colour, instead of one blended shape over the whole header.
    property color backdrop: "transparent"
    readonly property bool framed: backdrop.a === 1

    type: "filled"
    selected: false
    radius: Theme.tokens.radiusLgPlus
    color: framed ? "transparent" : containerColor
    // Everything inside keeps its margins: a clip here (the card's own default) only cut the
    // header's nodes from the list's batches, a scissor of their own per header.
    clip: false
    activeFocusOnTab: !covered
    Accessible.ignored: covered
    onClicked: header.toggle(header.groupName)
    accessibleName: header.groupName
    Accessible.description: header.groupType

    ProxyCardFrame {
        // Beneath the card's own state layer and content.
        parent: header
        z: -1
        visible: header.framed
        anchors.fill: parent
        radius: header.radius
        color: header.containerColor
        backdrop: header.backdrop
    }

    Item {
        width: header.width
        height: header.height

        Row {
            id: left
            x: Theme.tokens.spaceXl
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - Theme.tokens.spaceXxxl - right.width
            spacing: 0

            Rectangle {
                objectName: "groupIcon"
                visible: header.iconStyle === "standard"
                width: visible ? left.height : 0
                height: left.height
                radius: Theme.tokens.radiusMd
                color: Theme.secondaryContainer
                CommonTargetIcon {
                    anchors.centerIn: parent
                    source: header.groupIcon
                    size: parent.height - 12
                }
            }
            CommonTargetIcon {
                visible: header.iconStyle === "icon"
                width: visible ? size : 0
                source: header.groupIcon
                size: left.height - 8
                anchors.verticalCenter: parent.verticalCenter
            }
            Item { width: header.iconStyle === "none" ? 0 : Theme.tokens.spaceXl; height: 1 }
            Column {
                id: texts
                width: left.width - x
                EmojiText {
                    objectName: "groupName"
                    width: parent.width
                    plainText: header.groupName
                    font: Theme.titleMedium.font
                    color: Theme.onSurface
                    maximumLineCount: 1
                }
                Item { width: 1; height: Theme.tokens.spaceXs }
                Text {
                    objectName: "groupDetail"
                    textFormat: Text.PlainText
                    width: parent.width
                    text: header.groupType + (header.selectedName.trim().length > 0 ? " \u00B7 " + header.selectedName.trim() : "")
                    font: Theme.labelMedium.font
                    color: Theme.withAlpha(Theme.onSurface, 0.7)
                    elide: Text.ElideRight
                }
                Item { width: 1; height: Theme.tokens.spaceXs }
            }
        }

        Row {
            id: right
            anchors.right: parent.right
            anchors.rightMargin: Theme.tokens.spaceXl
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0
            IconButton {
                objectName: "locateButton"
                text: L10n.locate
                visible: header.unfolded
                focusPolicy: header.covered ? Qt.NoFocus : Qt.StrongFocus
                Accessible.ignored: header.covered
                iconName: "adjust"
                iconSize: 19
                padding: Theme.tokens.spaceXxs
                implicitWidth: 28
                implicitHeight: 28
                onClicked: header.locate(header.groupName)
            }
            Item { width: header.unfolded ? Theme.tokens.spaceXxs : 0; height: 1 }
            IconButton {
                objectName: "groupDelayButton"
                text: L10n.delayTest
                visible: header.unfolded
                focusPolicy: header.covered ? Qt.NoFocus : Qt.StrongFocus
                Accessible.ignored: header.covered
                iconName: "network_ping"
                iconSize: Theme.tokens.iconSizeLg
                padding: Theme.tokens.spaceXxs
                implicitWidth: 28
                implicitHeight: 28
                opacity: header.testing ? 0.4 : 1
                onClicked: if (header.screen && !header.testing) header.screen.testGroup(header.groupName)
            }
            Item { width: Theme.tokens.spaceSm; height: 1 }
            Rectangle {
                objectName: "foldButton"
                width: 32
                height: Theme.tokens.controlHeightCompact
                radius: Theme.tokens.radiusLg
                color: Theme.secondaryContainer
                CommonExpandIcon {
                    anchors.centerIn: parent
                    expanded: header.unfolded
                    color: Theme.onSecondaryContainer
                }
                PressArea {
                    objectName: "foldArea"
                    anchors.fill: parent
                    activeFocusOnTab: !header.covered
                    Accessible.ignored: header.covered
                    radius: parent.radius
                    text: header.unfolded ? L10n.collapseGroup : L10n.expandGroup
                    Accessible.description: header.groupName
                    onClicked: header.toggle(header.groupName)
                }
            }
        }
    }
}
