import QtQuick
import QtQuick.Templates as T
import Orvane.Theme

T.ToolTip {
    id: control

    x: parent ? (parent.width - implicitWidth) / 2 : 0
    y: -implicitHeight - 4
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, contentHeight + topPadding + bottomPadding)
    margins: 6
    padding: 8
    leftPadding: 8
    rightPadding: 8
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
