// A round 40 px button around one icon: a Material icon by name (`iconName`) or an image.
// `tonal` is the filled tonal style (secondary container). Below a CommonMinIconButtonTheme it is
// compact: 32 px, a 20 px icon (grows with the text scale), 4 px of padding across.
import QtQuick
import QtQuick.Templates as T
import Orvane.Theme
import Orvane.Controls

T.Button {
    id: control
    // A screen reader's press does what a click does (the template's own press action did nothing).
    Accessible.onPressAction: if (control.enabled) control.clicked()
    // Enter and Return press it as Space does.
    Keys.onReturnPressed: event => { if (control.enabled && !event.isAutoRepeat) control.clicked() }
    Keys.onEnterPressed: event => { if (control.enabled && !event.isAutoRepeat) control.clicked() }

    property string iconName: ""
    property bool tonal: false
    readonly property bool compact: CompactButtons.icon
    property color iconColor: !enabled ? Theme.withAlpha(Theme.onSurface, 0.38)
                              : tonal ? Theme.onSecondaryContainer : Theme.tokens.iconButtonForeground
    property real iconSize: compact ? Theme.tokens.iconSizeLg * Theme.textScale : Theme.tokens.iconSize

    implicitWidth: compact ? Math.max(32, iconSize + leftPadding + rightPadding) : Theme.tokens.controlHeightSmall
    implicitHeight: compact ? Math.max(Theme.tokens.controlHeightCompact, iconSize) : Theme.tokens.controlHeightSmall
    padding: Theme.tokens.spaceMd
    leftPadding: compact ? Theme.tokens.spaceXs : Theme.tokens.spaceMd
    rightPadding: compact ? Theme.tokens.spaceXs : Theme.tokens.spaceMd
    topPadding: compact ? 0 : Theme.tokens.spaceMd
    bottomPadding: compact ? 0 : Theme.tokens.spaceMd

    contentItem: Item {
        Icon {
            objectName: "glyph"
            anchors.centerIn: parent
            visible: control.iconName !== ""
            name: control.iconName
            color: control.iconColor
            size: control.iconSize
        }
        Image {
            objectName: "image"
            anchors.centerIn: parent
            visible: control.iconName === "" && String(control.icon.source).length > 0
            source: control.icon.source
            sourceSize.width: control.iconSize
            sourceSize.height: control.iconSize
        }
    }

    background: Rectangle {
        objectName: "background"
        radius: width / 2
        color: control.tonal ? (control.enabled ? Theme.secondaryContainer : Theme.withAlpha(Theme.onSurface, 0.12))
               : control.down ? Theme.tokens.iconButtonHighlight : "transparent"

        StateLayer {
            anchors.fill: parent
            radius: parent.radius
            tint: control.tonal ? Theme.onSecondaryContainer : Theme.onSurface
            hovered: control.hovered && !control.down
            pressed: control.tonal && control.down
            focused: control.visualFocus
        }
    }
}
