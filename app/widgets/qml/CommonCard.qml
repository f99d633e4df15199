// The selectable card: an optional InfoHeader above the content; filled or plain; a plain card
// has a border (primary when selected) that turns primary-tinted while hovered or pressed.
// Inert without a `clicked` handler when `interactive` is false.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls

Rectangle {
    id: card
    objectName: "CommonCard"

    property string type: "plain"   // "plain" | "filled"
    property bool selected: false
    property bool interactive: true
    property string headerLabel: ""
    property string headerIcon: ""
    // Lines the header's label may take (see InfoHeader), and the header's height for the content.
    property int headerLines: 1
    readonly property real headerHeight: header.visible ? header.height : 0
    property bool enterAnimation: false
    default property alias cardContent: body.data
    readonly property bool active: area.containsMouse || area.pressed || activeFocus
    readonly property color containerColor: type === "filled"
        ? (selected ? Theme.withAlpha(Theme.secondaryContainer, 204 / 255) : Theme.surfaceContainerHigh)
        : (selected ? Theme.secondaryContainer : Theme.surfaceContainerLow)
    readonly property color contentColor: selected ? Theme.onSecondaryContainer : Theme.onSurfaceVariant
    readonly property color borderColor: type === "filled" ? "transparent"
        : selected ? (active ? Theme.withAlpha(Theme.primary, 204 / 255) : Theme.primary)
                   : (active ? Theme.withAlpha(Theme.primary, 153 / 255) : Theme.surfaceContainerHighest)
    property real entered: 1
    // What a screen reader calls the card: its header, unless the card names itself otherwise.
    property string accessibleName: headerLabel
    signal clicked()

    // Only a card that presses is a button; an inert one is a group of what it shows.
    Accessible.role: interactive ? Accessible.Button : Accessible.Grouping
    Accessible.name: accessibleName
    Accessible.onPressAction: if (card.interactive) card.clicked()
    // The keyboard reaches a card that presses as the pointer does; only Tab gives it the
    // keyboard (a click does not), so having it means the keyboard brought it there.
    activeFocusOnTab: interactive
    Keys.onSpacePressed: event => card.keyPress(event)
    Keys.onReturnPressed: event => card.keyPress(event)
    Keys.onEnterPressed: event => card.keyPress(event)
    function keyPress(event) {
        if (card.interactive && !event.isAutoRepeat)
            card.clicked()
    }

    radius: Theme.tokens.commonCardRadius
    color: containerColor
    border.width: type === "filled" ? 0 : 1
    border.color: borderColor
    implicitWidth: Theme.tokens.controlMinWidth
    implicitHeight: column.implicitHeight
    clip: true
    opacity: entered
    scale: 0.7 + 0.3 * entered

    NumberAnimation {
        id: enter
        target: card
        property: "entered"
        from: 0
        to: 1
        duration: 300
        easing.type: Easing.InOutQuad
    }
    Component.onCompleted: if (enterAnimation) enter.start()

    StateLayer {
        anchors.fill: parent
        // Rounded like the card: the card's clip is its square bounds, and a square highlight
        // showed at the corners of a hovered card.
        radius: card.radius
        tint: card.contentColor
        hovered: area.containsMouse && card.interactive
        pressed: area.pressed && card.interactive
    }
    FocusRing {
        radius: card.radius
        shown: card.activeFocus && card.interactive
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: card.interactive
        hoverEnabled: true
        cursorShape: card.interactive ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: card.clicked()
    }
    Column {
        id: column
        width: parent.width
        InfoHeader {
            id: header
            width: parent.width
            visible: card.headerLabel.length > 0
            label: card.headerLabel
            icon: card.headerIcon
            labelLines: card.headerLines
            bottomPadding: 0
        }
        Item {
            id: body
            width: parent.width
            implicitHeight: childrenRect.height
            height: implicitHeight
        }
    }
}
