import QtQuick
import QtQuick.Templates as T
import Orvane.Theme

T.Popup {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, contentHeight + topPadding + bottomPadding)
    padding: Theme.tokens.spaceLg

    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 250; easing.type: Easing.OutCubic } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 250; easing.type: Easing.InCubic } }

    background: Rectangle {
        objectName: "background"
        radius: Theme.tokens.radiusMd
        color: Theme.tokens.popupMenuColor
        border.width: 0.5
        border.color: Theme.outlineVariant
    }

    T.Overlay.modal: Rectangle { color: Theme.withAlpha(Theme.scrim, 0.32) }
    T.Overlay.modeless: Rectangle { color: "transparent" }
}
