// A round 40 px button around one icon: a glyph (text) or an image.
import QtQuick
import QtQuick.Templates as T
import Orvane.Theme

T.Button {
    id: control

    property string glyph: ""
    property color iconColor: enabled ? Theme.tokens.iconButtonForeground : Theme.withAlpha(Theme.onSurface, 0.38)
    property real iconSize: 24

    implicitWidth: 40
    implicitHeight: 40
    padding: 8

    contentItem: Item {
        Text {
            objectName: "glyph"
            anchors.centerIn: parent
            visible: control.glyph.length > 0
            text: control.glyph
            color: control.iconColor
            font.pixelSize: control.iconSize
        }
        Image {
            objectName: "image"
            anchors.centerIn: parent
            visible: control.glyph.length === 0 && String(control.icon.source).length > 0
            source: control.icon.source
            sourceSize.width: control.iconSize
            sourceSize.height: control.iconSize
        }
    }

    background: Rectangle {
        objectName: "background"
        radius: width / 2
        color: control.down ? Theme.tokens.iconButtonHighlight : "transparent"

        StateLayer {
            anchors.fill: parent
            radius: parent.radius
            tint: Theme.onSurface
            hovered: control.hovered && !control.down
            focused: control.visualFocus
        }
    }
}
