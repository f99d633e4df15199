// The cloud notices and the loading overlay, above every page of the window: one notice at a
// time near the bottom (grows in and shrinks out), and while a busy operation runs a modal
// barrier with the loading card that a tap does not dismiss.
import QtQuick
import Orvane.Theme
import Orvane.CloudKit

Item {
    id: layer
    objectName: "CloudToastLayer"
    anchors.fill: parent
    z: 1000

    MouseArea {
        objectName: "cloudLoadingOverlay"
        anchors.fill: parent
        visible: CloudToast.loadingVisible
        hoverEnabled: true
        preventStealing: true
        onWheel: wheel => wheel.accepted = true
        Rectangle {
            anchors.fill: parent
            color: Theme.withAlpha(Theme.scrim, 0.2)
        }
        CloudLoadingCard {
            anchors.centerIn: parent
        }
    }

    Rectangle {
        id: notice
        objectName: "cloudToast"
        readonly property bool showing: CloudToast.noticeVisible
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Math.max(48, parent.height * 0.12)
        width: Math.min(noticeText.implicitWidth + 40, parent.width - 48)
        height: noticeText.height + 24
        radius: Theme.tokens.radiusMd
        color: Theme.inverseSurface
        visible: scale > 0.01
        scale: showing ? 1 : 0
        Behavior on scale {
            NumberAnimation { duration: 400 }
        }
        Text {
            id: noticeText
            objectName: "cloudToastText"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            textFormat: Text.PlainText
            anchors.centerIn: parent
            width: Math.min(implicitWidth, layer.width - 88)
            text: CloudToast.text
            color: Theme.onInverseSurface
            font: Theme.bodyMedium.font
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
