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

            // Row form: name and latency side by side. Each form's parts exist only while the
            // card shows that form: a page holds a screenful of cards, and the hidden forms'
            // labels (each with its own spinner and press area) were most of a card's objects.
            Loader {
                active: root.rowForm
                x: Theme.tokens.spaceLg
                width: parent.width - Theme.tokens.spaceXxl
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: Row {
                    spacing: Theme.tokens.spaceMd
                    // The name as the widget library's emoji text draws it, from the card's own
                    // markup: the emoji text would hold the name in a script string.
                    Text {
                        objectName: "name"
                        width: parent.width - Theme.tokens.spaceMd - delayRow.width
                        height: (root.cardType === "min" ? 1 : 2) * root.bodyMediumLine
                        textFormat: Text.StyledText
                        text: root.nameMarkup
                        elide: Text.ElideRight
                        font: Theme.bodyMedium.font
                        color: Theme.onSurface
                        maximumLineCount: root.cardType === "min" ? 1 : 2
                        wrapMode: Text.Wrap
                        verticalAlignment: Text.AlignVCenter
                    }
                    DelayLabel {
                        id: delayRow
                        width: Math.max(40, implicitWidth)
                        anchors.verticalCenter: parent.verticalCenter
                        screen: root.screen
                        card: root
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
                // A test account's lines.
                Loader {
                    active: root.showServer
                    width: parent.width
                    sourceComponent: Item {
                        height: Theme.tokens.spaceXs + root.bodySmallLine
                        Text {
                            objectName: "server"
                            textFormat: Text.PlainText
                            y: Theme.tokens.spaceXs
                            width: parent.width
                            height: root.bodySmallLine
                            text: root.server
                            font: Theme.bodySmall.font
                            color: Theme.withAlpha(Theme.onSurface, 0.8)
                            elide: Text.ElideRight
                        }
                    }
                }
                Item { width: 1; height: Theme.tokens.spaceMd }
                Loader {
                    active: root.showDesc
                    width: parent.width
                    sourceComponent: Item {
                        height: root.bodySmallLine + Theme.tokens.spaceSm
                        EmojiText {
                            objectName: "desc"
                            width: parent.width
                            height: root.bodySmallLine
                            plainText: root.desc
                            font: Theme.bodySmall.font
                            color: Theme.withAlpha(Theme.onSurface, 0.8)
                            maximumLineCount: 1
                        }
                    }
                }
                Loader {
                    active: root.expandForm
                    width: parent.width
                    sourceComponent: DelayLabel {
                        screen: root.screen
                        card: root
                    }
                }
                Loader {
                    active: root.compactForm
                    width: parent.width
                    height: active ? root.bodySmallLine : 0
                    sourceComponent: Item {
                        Text {
                            objectName: "protocol"
                            textFormat: Text.PlainText
                            anchors.left: parent.left
                            anchors.right: protocolDelay.left
                            anchors.rightMargin: Theme.tokens.spaceMd
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.proxyType
                            font: Theme.bodySmall.font
                            color: Theme.withAlpha(Theme.onSurface, 0.8)
                            elide: Text.ElideRight
                        }
                        DelayLabel {
                            id: protocolDelay
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.max(40, implicitWidth)
                            screen: root.screen
                            card: root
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
