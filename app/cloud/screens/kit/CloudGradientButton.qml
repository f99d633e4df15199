// The call-to-action button of the cloud pages: semicircular ends, filled with a gradient from
// the top left to the bottom right (or from left to right), its label in onAccent. Never
// disabled: a press tests the input and reports problems by a notice.
import QtQuick
import QtQuick.Shapes
import QtQuick.Templates as T
import Orvane.Theme
import Orvane.CloudKit

T.Button {
    id: control
    // A screen reader's press does what a click does (the template's own press action did nothing).
    Accessible.onPressAction: if (control.enabled) control.clicked()

    property color startColor: CloudColors.accentStart
    property color endColor: CloudColors.accentEnd
    // Top left to bottom right when true, else left to right.
    property bool diagonal: false
    property real labelSize: 15
    readonly property real r: height / 2

    implicitWidth: 200
    implicitHeight: 50

    contentItem: Text {
        objectName: "label"
        textFormat: Text.PlainText
        text: control.text
        color: CloudColors.onAccent
        font.family: Theme.labelLarge.family
        font.pixelSize: control.labelSize
        font.weight: Font.Medium
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Shape {
        objectName: "background"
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
