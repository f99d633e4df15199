import QtQuick
import QtQuick.Templates as T
import Orvane.Theme

T.Slider {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, implicitHandleWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, implicitHandleHeight + topPadding + bottomPadding)
    padding: Theme.tokens.spaceSm
    opacity: enabled ? 1 : 0.38

    handle: Rectangle {
        objectName: "handle"
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 20
        implicitHeight: 20
        radius: width / 2
        color: Theme.tokens.sliderThumb

        Rectangle {
            anchors.centerIn: parent
            width: 40
            height: Theme.tokens.controlHeightSmall
            radius: 20
            color: Theme.tokens.sliderOverlay
            visible: control.pressed || control.hovered
            z: -1
        }
    }

    background: Item {
        implicitWidth: Theme.tokens.controlMinWidth
        implicitHeight: 20
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        width: control.availableWidth
        height: 4

        Rectangle {
            objectName: "inactiveTrack"
            anchors.fill: parent
            radius: 2
            color: Theme.tokens.sliderInactiveTrack
        }
        Rectangle {
            objectName: "activeTrack"
            width: control.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: Theme.tokens.sliderActiveTrack
        }
    }
}
