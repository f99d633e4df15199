// Linear progress: a track and an indicator (determinate), or a sliding bar (indeterminate).
import QtQuick
import QtQuick.Templates as T
import Orvane.Theme

T.ProgressBar {
    id: control

    implicitWidth: 200
    implicitHeight: Theme.tokens.progressLinearMinHeight

    contentItem: Item {
        clip: true
        Rectangle {
            objectName: "indicator"
            height: parent.height
            radius: height / 2
            color: Theme.tokens.progressColor
            width: control.indeterminate ? parent.width * 0.35 : control.visualPosition * parent.width

            NumberAnimation on x {
                running: control.indeterminate && control.visible
                loops: Animation.Infinite
                from: -control.width * 0.35
                to: control.width
                duration: 1200
            }
        }
    }

    background: Rectangle {
        objectName: "track"
        implicitWidth: 200
        implicitHeight: Theme.tokens.progressLinearMinHeight
        radius: height / 2
        color: Theme.tokens.progressTrack
    }
}
