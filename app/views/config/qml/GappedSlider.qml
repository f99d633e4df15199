// The text-scale slider: a 16-pixel track split at the thumb by a gap, a vertical 4 by 44 handle
// (2 wide while pressed or focused), coloured from the theme; greyed tones while disabled.
import QtQuick
import QtQuick.Templates as T
import Orvane.Theme

T.Slider {
    id: control
    objectName: "GappedSlider"

    readonly property real trackHeight: 16
    readonly property real gap: Theme.tokens.spaceSm
    readonly property real handleWidth: control.pressed || control.visualFocus ? 2 : 4
    readonly property real handleX: control.leftPadding + control.visualPosition * (control.availableWidth - Theme.tokens.spaceXs) + Theme.tokens.spaceXxs

    padding: 0
    implicitWidth: Theme.tokens.controlMinWidth
    implicitHeight: 44

    background: Item {
        x: control.leftPadding
        width: control.availableWidth
        height: control.height
        Rectangle {
            objectName: "activeTrack"
            x: 0
            y: (parent.height - height) / 2
            width: Math.max(0, control.handleX - control.leftPadding - control.gap)
            height: control.trackHeight
            radius: control.trackHeight / 2
            color: control.enabled ? Theme.primary : Theme.withAlpha(Theme.onSurface, 0.38)
        }
        Rectangle {
            objectName: "inactiveTrack"
            x: Math.min(parent.width, control.handleX - control.leftPadding + control.gap)
            y: (parent.height - height) / 2
            width: Math.max(0, parent.width - x)
            height: control.trackHeight
            radius: control.trackHeight / 2
            color: control.enabled ? Theme.secondaryContainer : Theme.withAlpha(Theme.onSurface, 0.12)
        }
    }

    handle: Rectangle {
        objectName: "handle"
        x: control.handleX - width / 2
        y: (control.height - height) / 2
        width: control.handleWidth
        height: 44
        radius: width / 2
        color: control.enabled ? Theme.primary : Theme.withAlpha(Theme.onSurface, 0.38)
        Rectangle {
            anchors.centerIn: parent
            width: 40
            height: Theme.tokens.controlHeightSmall
            radius: 20
            z: -1
            color: Theme.withAlpha(Theme.primary, control.pressed ? 0.10 : control.hovered ? 0.08 : 0)
        }
    }
}
