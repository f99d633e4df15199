import QtQuick
import QtQuick.Templates as T
import Orvane.Theme

T.MenuItem {
    id: control
    // A screen reader's press does what a click does (the template's own press action did nothing).
    Accessible.onPressAction: if (control.enabled) control.clicked()

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Theme.tokens.controlHeight
    leftPadding: Theme.tokens.spaceLg
    rightPadding: Theme.tokens.spaceLg
    font: Theme.bodyMedium.font

    contentItem: Text {
        objectName: "label"
        textFormat: Text.PlainText
        text: control.text
        font: control.font
        color: control.enabled ? Theme.tokens.popupMenuText.color : Theme.withAlpha(Theme.onSurface, 0.38)
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: StateLayer {
        implicitWidth: 112
        implicitHeight: Theme.tokens.controlHeight
        tint: Theme.onSurface
        hovered: control.highlighted
        pressed: control.down
    }
}
