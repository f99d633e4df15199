// Circular progress drawn with arcs (round caps): a share of the ring when determinate, a
// turning arc when indeterminate. Shapes render in both renderers.
import QtQuick
import QtQuick.Shapes
import QtQuick.Templates as T
import Orvane.Theme

T.ProgressBar {
    id: control

    property real strokeWidth: 4

    implicitWidth: 40
    implicitHeight: 40

    contentItem: Shape {
        id: shape
        objectName: "arc"
        readonly property real radius: (Math.min(width, height) - control.strokeWidth) / 2
        readonly property real sweep: control.indeterminate ? 270 : 360 * control.visualPosition

        RotationAnimator on rotation {
            running: control.indeterminate && control.visible
            loops: Animation.Infinite
            from: 0
            to: 360
            duration: 1400
        }

        ShapePath {
            strokeColor: control.indeterminate ? "transparent" : Theme.tokens.progressTrack
            strokeWidth: control.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: shape.width / 2
                centerY: shape.height / 2
                radiusX: shape.radius
                radiusY: shape.radius
                startAngle: -90 + shape.sweep
                sweepAngle: 360 - shape.sweep
            }
        }
        ShapePath {
            strokeColor: Theme.tokens.progressColor
            strokeWidth: control.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: shape.width / 2
                centerY: shape.height / 2
                radiusX: shape.radius
                radiusY: shape.radius
                startAngle: -90
                sweepAngle: shape.sweep
            }
        }
    }
}
