// The star loading indicator in the primary colour: one full turn every 3 s while the number of
// points swings between 3 and 9 (ease-in-out) once a second, forth and back.
import QtQuick
import Orvane.Controls
import Orvane.Theme

Item {
    id: loading
    objectName: "CommonCircleLoading"

    property real swing
    readonly property real points: 3 + 6 * Motion.easeInOut(swing)

    implicitWidth: 48
    implicitHeight: Theme.tokens.controlHeight

    StarShape {
        id: star
        objectName: "star"
        anchors.fill: parent
        points: loading.points
        innerRadiusRatio: 0.8
        pointRounding: 0.5
        valleyRounding: 0.1
        squash: 0.5
        color: Theme.primary
        // Drawn and turned as it is, not through a layer: a layer renders into a texture of its
        // own through a renderer and pipelines of its own, which the graphics driver keeps for
        // the rest of the window's life (megabytes for a spinner shown for a second at start).

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 3000
            loops: Animation.Infinite
            running: loading.visible
        }
    }

    SequentialAnimation on swing {
        loops: Animation.Infinite
        running: loading.visible
        NumberAnimation { from: 0; to: 1; duration: 1000 }
        NumberAnimation { from: 1; to: 0; duration: 1000 }
    }
}
