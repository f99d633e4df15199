import QtQuick
import QtQuick.Templates as T
import Orvane.Theme

T.Menu {
    id: control

    implicitWidth: Math.max(112, Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding))
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, contentHeight + topPadding + bottomPadding)
    topPadding: Theme.tokens.spaceMd
    bottomPadding: Theme.tokens.spaceMd
    margins: 0
    overlap: 1

    delegate: MenuItem {}

    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 250; easing.type: Easing.OutCubic } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 200 } }

    contentItem: ListView {
        implicitHeight: contentHeight
        model: control.contentModel
        interactive: Window.window ? contentHeight + control.topPadding + control.bottomPadding > Window.window.height : false
        clip: true
        currentIndex: control.currentIndex
    }

    background: Rectangle {
        objectName: "background"
        implicitWidth: 112
        radius: Theme.tokens.radiusXs
        color: Theme.tokens.menuBackground
        border.width: 0.5
        border.color: Theme.outlineVariant
    }
}
