// Material 3 switch: a 52 x 32 track and a handle that grows from 16 to 24 when on.
import QtQuick
import QtQuick.Templates as T
import Orvane.Theme

T.Switch {
    id: control
    // A screen reader's press does what a click does (the template's own press action did nothing).
    Accessible.onPressAction: {
        if (!control.enabled || (control.checked && control.autoExclusive))
            return
        control.toggle()
        control.toggled()
        control.clicked()
    }

    implicitWidth: text.length > 0 ? implicitContentWidth + leftPadding + rightPadding
                                   : implicitIndicatorWidth + leftPadding + rightPadding
    implicitHeight: Math.max(implicitIndicatorHeight + topPadding + bottomPadding, Theme.tokens.controlHeightCompact)
    padding: 0
    spacing: Theme.tokens.spaceLg
    font: Theme.bodyMedium.font
    opacity: enabled ? 1 : 0.38

    indicator: Rectangle {
        objectName: "track"
        implicitWidth: 52
        implicitHeight: Theme.tokens.controlHeightCompact
        x: control.text.length > 0 ? control.width - width - control.rightPadding : control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        color: control.checked ? Theme.tokens.switchTrackSelected : Theme.tokens.switchTrack
        border.width: control.checked ? 0 : 2
        border.color: Theme.tokens.switchThumb

        Rectangle {
            objectName: "handle"
            property real size: control.down ? 28 : control.checked ? 24 : 16
            width: size
            height: size
            radius: size / 2
            x: control.checked ? parent.width - width - (parent.height - height) / 2 : (parent.height - height) / 2
            y: (parent.height - height) / 2
            color: control.checked ? Theme.tokens.switchThumbSelected : Theme.tokens.switchThumb

            Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
            Behavior on size { NumberAnimation { duration: 150 } }
        }
    }

    contentItem: Text {
        objectName: "label"
        textFormat: Text.PlainText
        leftPadding: 0
        rightPadding: control.text.length > 0 ? control.indicator.width + control.spacing : 0
        text: control.text
        font: control.font
        color: Theme.onSurface
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        visible: control.text.length > 0
    }
}
