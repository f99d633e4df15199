// Material 3 dialog: a 28-radius container, headline title, body and a row of text buttons.
import QtQuick
import QtQuick.Templates as T
import Orvane.Theme

T.Dialog {
    id: control

    implicitWidth: Math.max(280, Math.min(560, Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding,
                            implicitHeaderWidth, implicitFooterWidth)))
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding
                             + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                             + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))
    padding: Theme.tokens.spaceXxl
    topPadding: Theme.tokens.spaceXl
    spacing: 0
    anchors.centerIn: parent

    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 250; easing.type: Easing.OutCubic } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 200 } }

    background: Rectangle {
        objectName: "background"
        radius: Theme.tokens.radiusXl
        color: Theme.tokens.dialogBackground
    }

    header: Text {
        objectName: "title"
        textFormat: Text.PlainText
        text: control.title
        visible: control.title.length > 0
        leftPadding: Theme.tokens.spaceXxl
        rightPadding: Theme.tokens.spaceXxl
        topPadding: Theme.tokens.spaceXxl
        font: Theme.headlineSmall.font
        color: Theme.onSurface
        lineHeight: Theme.headlineSmall.lineHeight
        lineHeightMode: Text.FixedHeight
        elide: Text.ElideRight
    }

    footer: DialogButtonBox {
        visible: count > 0
    }

    T.Overlay.modal: Rectangle { color: Theme.withAlpha(Theme.scrim, 0.32) }
    T.Overlay.modeless: Rectangle { color: Theme.withAlpha(Theme.scrim, 0.12) }
}
