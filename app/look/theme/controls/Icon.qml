// One Material icon by its name (`Icon { name: "edit" }`), drawn from the bundled icon font in a
// square of `size`: by default the theme's icon size grown with the text scale, in the
// on-surface-variant colour; both can be set.
import QtQuick
import Orvane.Theme
import Orvane.Controls

Item {
    id: icon

    property string name: ""
    property real size: Theme.tokens.iconSize * Theme.textScale
    property color color: Theme.onSurfaceVariant

    implicitWidth: size
    implicitHeight: size

    Text {
        objectName: "iconGlyph"
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: IconFont.glyph(icon.name)
        font.family: IconFont.family
        font.pixelSize: Math.max(1, icon.size)
        color: icon.color
        // The glyph is a private-use character: a screen reader reads the control's name instead.
        Accessible.ignored: true
    }
}
