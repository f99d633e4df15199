// A check box drawn as a circle: a primary disc with an on-primary tick when checked, an
// outlined ring otherwise.
import QtQuick
import QtQuick.Shapes
import QtQuick.Templates as T
import Orvane.Theme

T.CheckBox {
    id: control
    // A screen reader's press does what a click does (the template's own press action did nothing).
    Accessible.onPressAction: {
        if (!control.enabled || (control.checked && control.autoExclusive))
            return
        control.toggle()
        control.toggled()
        control.clicked()
    }
    objectName: "CommonCheckBox"

    implicitWidth: Math.max(implicitIndicatorWidth + leftPadding + rightPadding,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitIndicatorHeight + topPadding + bottomPadding, 24)
    padding: 0
    spacing: Theme.tokens.spaceMd
    font: Theme.bodyMedium.font
    opacity: enabled ? 1 : 0.38

    indicator: Rectangle {
        objectName: "indicator"
        implicitWidth: Theme.tokens.iconSizeLg
        implicitHeight: Theme.tokens.iconSizeLg
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: width / 2
        color: control.checked ? Theme.tokens.checkboxFill : "transparent"
        border.width: control.checked ? 0 : 2
        border.color: Theme.onSurfaceVariant

        Shape {
            objectName: "tick"
            anchors.fill: parent
            visible: control.checked
            ShapePath {
                strokeColor: Theme.tokens.checkboxCheck
                strokeWidth: 2
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                startX: 5.5; startY: 10.5
                PathLine { x: 8.5; y: 13.5 }
                PathLine { x: 14.5; y: 7 }
            }
        }
    }

    contentItem: Text {
        objectName: "label"
        textFormat: Text.PlainText
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        font: control.font
        color: Theme.onSurface
        verticalAlignment: Text.AlignVCenter
        visible: control.text.length > 0
    }
}
