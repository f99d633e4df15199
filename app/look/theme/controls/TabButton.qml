import QtQuick
import QtQuick.Templates as T
import Orvane.Theme

T.TabButton {
    id: control
    // A screen reader's press does what a click does (the template's own press action did nothing).
    Accessible.onPressAction: {
        if (!control.enabled || (control.checked && control.autoExclusive))
            return
        control.toggle()
        control.toggled()
        control.clicked()
    }

    implicitWidth: Math.max(90, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Theme.tokens.controlHeight
    padding: Theme.tokens.spaceLg
    font: Theme.titleSmall.font

    contentItem: Text {
        objectName: "label"
        textFormat: Text.PlainText
        text: control.text
        font: control.font
        color: control.checked ? Theme.tokens.tabLabel : Theme.tokens.tabUnselectedLabel
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: StateLayer {
        implicitHeight: Theme.tokens.controlHeight
        tint: Theme.onSurface
        hovered: control.hovered
        pressed: control.down
        focused: control.visualFocus
    }
}
