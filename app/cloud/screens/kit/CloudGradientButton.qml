// The cloud pages' call to action: the theme's button in the cloud look, a pill filled with the
// accent gradient (top left to bottom right, or left to right) and its label in on-primary.
// Never disabled: a press tests the input and reports problems by a notice.
import QtQuick
import QtQuick.Shapes
import Orvane.Theme
import Orvane.Controls
import Orvane.CloudKit

ButtonBase {
    id: control

    property color startColor: CloudColors.accentStart
    property color endColor: CloudColors.accentEnd
    // Top left to bottom right when true, else left to right.
    property bool diagonal: false
    readonly property real r: height / 2

    contentColor: Theme.onPrimary

    background: Shape {
        objectName: "background"
        implicitWidth: 64
        implicitHeight: 40
        opacity: control.down ? 0.85 : 1.0
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0
                y1: 0
                x2: control.width
                y2: control.diagonal ? control.height : 0
                GradientStop { position: 0; color: control.startColor }
                GradientStop { position: 1; color: control.endColor }
            }
            startX: control.r
            startY: 0
            PathLine { x: control.width - control.r; y: 0 }
            PathArc {
                x: control.width - control.r
                y: control.height
                radiusX: control.r
                radiusY: control.r
            }
            PathLine { x: control.r; y: control.height }
            PathArc {
                x: control.r
                y: 0
                radiusX: control.r
                radiusY: control.r
            }
        }
    }
}
