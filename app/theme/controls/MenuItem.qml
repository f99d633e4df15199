import QtQuick
import QtQuick.Templates as T
import Orvane.Theme

T.MenuItem {
    id: control
    // A screen reader's press does what a click does (the template's own press action did nothing).
    Accessible.onPressAction: if (control.enabled) control.clicked()

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 48
    leftPadding: 12
    rightPadding: 12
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
        implicitHeight: 48
        tint: Theme.onSurface
        hovered: control.highlighted
        pressed: control.down
    }
}
