// Circular progress drawn with arcs (round caps): a share of the ring when determinate, a
// turning arc when indeterminate. Shapes render in both renderers.
import QtQuick
import QtQuick.Shapes
import QtQuick.Templates as T
import Orvane.Theme

T.ProgressBar {
    id: control

    property real strokeWidth: 4
    // The arc, and the ring under it (none while indeterminate unless a caller asks for one).
    property color color: Theme.tokens.progressColor
    property color trackColor: indeterminate ? "transparent" : Theme.tokens.progressTrack
    readonly property real arcRadius: (Math.min(width, height) - strokeWidth) / 2
    readonly property real sweep: indeterminate ? 270 : 360 * visualPosition

    implicitWidth: Theme.tokens.controlHeightSmall
    implicitHeight: Theme.tokens.controlHeightSmall

    contentItem: Shape {
        objectName: "arc"

        RotationAnimator on rotation {
            running: control.indeterminate && control.visible
            loops: Animation.Infinite
            from: 0
            to: 360
            duration: 1400
        }

        ShapePath {
            strokeColor: control.trackColor
            strokeWidth: control.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: control.width / 2
                centerY: control.height / 2
                radiusX: control.arcRadius
                radiusY: control.arcRadius
                startAngle: -90 + control.sweep
                sweepAngle: 360 - control.sweep
            }
        }
        ShapePath {
            strokeColor: control.color
            strokeWidth: control.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: control.width / 2
                centerY: control.height / 2
                radiusX: control.arcRadius
                radiusY: control.arcRadius
                startAngle: -90
                sweepAngle: control.sweep
            }
        }
    }
}
