// Linear progress: a track and an indicator (determinate), or a sliding bar (indeterminate).
import QtQuick
import QtQuick.Templates as T
import Orvane.Theme

T.ProgressBar {
    id: control

    implicitWidth: Theme.tokens.controlMinWidth
    implicitHeight: Theme.tokens.progressLinearMinHeight

    // Where the sliding bar is. The animation moves this, not the indicator: a bar that turns
    // determinate part-way through a slide starts at the left, not where the slide stopped.
    property real slideX

    NumberAnimation on slideX {
        running: control.indeterminate && control.visible
        loops: Animation.Infinite
        from: -control.width * 0.35
        to: control.width
        duration: 1200
    }

    contentItem: Item {
        clip: true
        Rectangle {
            objectName: "indicator"
            x: control.indeterminate ? control.slideX : 0
            height: parent.height
            radius: height / 2
            color: Theme.tokens.progressColor
            width: control.indeterminate ? parent.width * 0.35 : control.visualPosition * parent.width
        }
    }

    background: Rectangle {
        objectName: "track"
        implicitWidth: Theme.tokens.controlMinWidth
        implicitHeight: Theme.tokens.progressLinearMinHeight
        radius: height / 2
        color: Theme.tokens.progressTrack
    }
}
