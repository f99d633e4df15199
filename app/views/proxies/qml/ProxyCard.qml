// One proxy of one group: its name, its latency label (or the button that starts a test) and,
// for test accounts, its server, protocol and description. Pressing it selects the proxy in a
// Selector group; an automatic group's card carries a mark when it is the stored selection.
import QtQuick
import Orvane.Proxies
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls

// The card's fields (name, latency, selection...) and its group are the base's properties.
ProxyCardFields {
    id: root
    objectName: "ProxyCard"

    // A card is always a delegate of a model with the card roles (ProxyCardField).
    required name
    required proxyType
    required server
    required desc
    required delayText
    required delayTone
    required selected
    required marked

    property var screen: null
    property string cardType: "expand"
    property bool testAccount: false
    // The one colour the card lies on, when it does (see ProxyCardFrame.backdrop).
    property color backdrop: "transparent"
    // The page space the card paints with its backdrop (see ProxyCardFrame.spaceRight).
    property real spaceRight: 0
    property real spaceBelow: 0

    readonly property bool computed: groupType === "URLTest" || groupType === "Fallback"
    readonly property bool rowForm: !testAccount && cardType !== "expand"
    // Which of the hidden parts show. A hidden part reads the card only while it shows (each
    // binding below asks first), so a card entering view lays out only the texts it draws.
    readonly property bool expandForm: !rowForm && cardType === "expand"
    readonly property bool compactForm: !rowForm && cardType !== "expand"
    readonly property bool showDesc: expandForm && testAccount
    readonly property bool showServer: testAccount && server.length > 0
    readonly property real bodyMediumLine: Measure.bodyMediumHeight
    readonly property real bodySmallLine: Measure.bodySmallHeight
    readonly property real labelSmallLine: Measure.labelSmallHeight

    // The plain card's look (the widget library's card), drawn by a frame the software renderer
    // fills cheaply: a page shows dozens of cards and repaints all of them on every scroll step.
    readonly property bool active: area.hovered || area.down
    // Arrow keys ask for the card beside this one (dx, dy: -1, 0 or 1 columns and rows away): the
    // view that places the cards knows which one that is and hands it the keyboard.
    signal stepRequested(int dx, int dy)
    function takeKeyboard(reason) {
        area.forceActiveFocus(reason)
    }
    // A latency label is made for the form the card shows only (a page holds a screenful of
    // cards, and the hidden forms' labels, each with its press area, were most of a card's
    // objects). A loader makes it in a context of its own, so the card hands itself over here.
    function attachLabel(label) {
        label.card = root
        label.screen = Qt.binding(() => root.screen)
    }
    ProxyCardFrame {
        id: frame
        anchors.fill: parent
        radius: Theme.tokens.commonCardRadius
        borderWidth: 1
        backdrop: root.backdrop
        spaceRight: root.spaceRight
        spaceBelow: root.spaceBelow
        color: root.selected ? Theme.secondaryContainer : Theme.surfaceContainerLow
        borderColor: root.selected ? (root.active ? Theme.withAlpha(Theme.primary, 204 / 255) : Theme.primary)
                                   : (root.active ? Theme.withAlpha(Theme.primary, 153 / 255) : Theme.surfaceContainerHighest)
    }
    StateLayer {
        anchors.fill: parent
        radius: Theme.tokens.commonCardRadius
        tint: root.selected ? Theme.onSecondaryContainer : Theme.onSurfaceVariant
        hovered: area.hovered
        pressed: area.down
    }
    PressArea {
        id: area
        objectName: "proxyCardArea"
        anchors.fill: parent
        radius: Theme.tokens.commonCardRadius
        text: root.name
        onClicked: if (root.screen) root.screen.pressCard(root.groupName, root.name)
        Accessible.role: Accessible.RadioButton
        Accessible.checkable: true
        Accessible.checked: root.selected
        Accessible.description: root.delayText
        Keys.onLeftPressed: root.stepRequested(-1, 0)
        Keys.onRightPressed: root.stepRequested(1, 0)
        Keys.onUpPressed: root.stepRequested(0, -1)
        Keys.onDownPressed: root.stepRequested(0, 1)
    }

    Item {
        anchors.fill: parent

        Item {
            width: parent.width
            height: parent.height

            // Row form: name and latency side by side.
            Row {
                visible: root.rowForm
                x: Theme.tokens.spaceLg
                width: parent.width - Theme.tokens.spaceXxl
                anchors.verticalCenter: parent.verticalCenter
                spacing: Theme.tokens.spaceMd
                // The name as the widget library's emoji text draws it, from the card's own
                // markup: the emoji text would hold the name in a script string.
                Text {
                    objectName: "name"
                    width: parent.width - Theme.tokens.spaceMd - delayRow.width
                    height: (root.cardType === "min" ? 1 : 2) * root.bodyMediumLine
                    textFormat: Text.StyledText
                    text: root.rowForm ? root.nameMarkup : ""
                    elide: Text.ElideRight
                    font: Theme.bodyMedium.font
                    color: Theme.onSurface
                    maximumLineCount: root.cardType === "min" ? 1 : 2
                    wrapMode: Text.Wrap
                    verticalAlignment: Text.AlignVCenter
                }
                Loader {
                    id: delayRow
                    active: root.rowForm
                    anchors.verticalCenter: parent.verticalCenter
                    onLoaded: root.attachLabel(item)
                    sourceComponent: DelayLabel {
                        width: Math.max(40, implicitWidth)
                        alignRight: true
                    }
                }
            }

            // Column form.
            Column {
                visible: !root.rowForm
                x: Theme.tokens.spaceLg
                width: parent.width - Theme.tokens.spaceXxl
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    objectName: "name"
                    width: parent.width
                    height: (root.cardType === "min" ? 1 : 2) * root.bodyMediumLine
                    textFormat: Text.StyledText
                    text: root.rowForm ? "" : root.nameMarkup
                    elide: Text.ElideRight
                    font: Theme.bodyMedium.font
                    color: Theme.onSurface
                    maximumLineCount: root.cardType === "min" ? 1 : 2
                    wrapMode: Text.Wrap
                }
                Item { width: 1; height: Theme.tokens.spaceXs; visible: root.showServer }
                Text {
                    objectName: "server"
                    textFormat: Text.PlainText
                    visible: root.showServer
                    width: parent.width
                    height: root.bodySmallLine
                    text: root.showServer ? root.server : ""
                    font: Theme.bodySmall.font
                    color: Theme.withAlpha(Theme.onSurface, 0.8)
                    elide: Text.ElideRight
                }
                Item { width: 1; height: Theme.tokens.spaceMd }
                EmojiText {
                    objectName: "desc"
                    visible: root.showDesc
                    width: parent.width
                    height: root.bodySmallLine
                    plainText: root.showDesc ? root.desc : ""
                    font: Theme.bodySmall.font
                    color: Theme.withAlpha(Theme.onSurface, 0.8)
                    maximumLineCount: 1
                }
                Item { width: 1; height: Theme.tokens.spaceSm; visible: root.showDesc }
                Loader {
                    active: root.expandForm
                    width: parent.width
                    onLoaded: root.attachLabel(item)
                    sourceComponent: DelayLabel {}
                }
                Item {
                    visible: root.cardType !== "expand"
                    width: parent.width
                    height: root.bodySmallLine
                    Text {
                        objectName: "protocol"
                        textFormat: Text.PlainText
                        anchors.left: parent.left
                        anchors.right: protocolDelay.left
                        anchors.rightMargin: Theme.tokens.spaceMd
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.compactForm ? root.proxyType : ""
                        font: Theme.bodySmall.font
                        color: Theme.withAlpha(Theme.onSurface, 0.8)
                        elide: Text.ElideRight
                    }
                    Loader {
                        id: protocolDelay
                        active: root.compactForm
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        onLoaded: root.attachLabel(item)
                        sourceComponent: DelayLabel {
                            width: Math.max(40, implicitWidth)
                            alignRight: true
                        }
                    }
                }
            }
        }
    }

    // The stored selection of an automatic group.
    Loader {
        active: root.computed && root.marked
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: Theme.tokens.spaceMd
        sourceComponent: Rectangle {
            objectName: "ProxyComputedMark"
            width: mark.width + Theme.tokens.spaceMd
            height: width
            radius: width / 2
            color: Theme.secondaryContainer
            SelectIcon {
                id: mark
                anchors.centerIn: parent
                width: Theme.tokens.iconSizeSm
                height: Theme.tokens.iconSizeSm
            }
        }
    }
}
