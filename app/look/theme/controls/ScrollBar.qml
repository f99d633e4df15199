// The theme's scroll bar: 8 px thick, radius 8, margins 4, primary thumb at 42 %, shown while
// scrolling or dragged.
import QtQuick
import QtQuick.Templates as T
import Orvane.Theme

T.ScrollBar {
    id: control

    property real thickness: Theme.tokens.scrollbarThickness
    property real radius: Theme.tokens.scrollbarRadius
    property bool trackVisible: false
    property bool thumbVisible: false

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, implicitContentHeight + topPadding + bottomPadding)
    padding: Theme.tokens.scrollbarMargin
    visible: policy !== T.ScrollBar.AlwaysOff
    minimumSize: orientation === Qt.Horizontal ? height / width : width / height

    contentItem: Rectangle {
        objectName: "thumb"
        implicitWidth: control.interactive ? control.thickness : 2
        implicitHeight: control.interactive ? control.thickness : 2
        radius: control.radius
        color: Theme.tokens.scrollbarThumb
        opacity: 0.0

        states: State {
            name: "active"
            // A bar over content that does not scroll never shows, whatever it was asked.
            when: control.size < 1.0 && (control.thumbVisible || control.policy === T.ScrollBar.AlwaysOn
                                         || control.pressed || control.active)
            PropertyChanges { control.contentItem.opacity: 1.0 }
        }
        transitions: Transition {
            from: "active"
            SequentialAnimation {
                PauseAnimation { duration: 450 }
                NumberAnimation { target: control.contentItem; property: "opacity"; duration: 200; to: 0.0 }
            }
        }
    }

    background: Rectangle {
        objectName: "track"
        implicitWidth: control.thickness
        implicitHeight: control.thickness
        radius: control.radius
        color: Theme.tokens.scrollbarTrack
        visible: control.trackVisible && control.size < 1.0
    }
}
