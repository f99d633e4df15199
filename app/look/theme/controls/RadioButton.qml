import QtQuick
import QtQuick.Templates as T
import Orvane.Theme

T.RadioButton {
    id: control
    // A screen reader's press does what a click does (the template's own press action did nothing).
    Accessible.onPressAction: {
        if (!control.enabled || (control.checked && control.autoExclusive))
            return
        control.toggle()
        control.toggled()
        control.clicked()
    }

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
        color: "transparent"
        border.width: 2
        border.color: control.checked ? Theme.tokens.radioFillSelected : Theme.tokens.radioFill

        Rectangle {
            objectName: "dot"
            anchors.centerIn: parent
            width: 10
            height: 10
            radius: width / 2
            color: Theme.tokens.radioFillSelected
            visible: control.checked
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
