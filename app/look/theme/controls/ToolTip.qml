import QtQuick
import QtQuick.Templates as T
import Orvane.Theme

T.ToolTip {
    id: control

    x: parent ? (parent.width - implicitWidth) / 2 : 0
    y: -implicitHeight - 4
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, contentHeight + topPadding + bottomPadding)
    margins: Theme.tokens.spaceSm
    padding: Theme.tokens.spaceMd
    leftPadding: Theme.tokens.spaceMd
    rightPadding: Theme.tokens.spaceMd
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    contentItem: Text {
        objectName: "text"
        textFormat: Text.PlainText
        text: control.text
        font: Theme.bodySmall.font
        color: Theme.tokens.tooltipText.color
        wrapMode: Text.Wrap
    }

    background: Rectangle {
        objectName: "background"
        radius: Theme.tokens.tooltipRadius
        color: Theme.tokens.tooltipBackground
    }
}
