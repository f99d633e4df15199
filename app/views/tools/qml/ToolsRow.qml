// A row of the "Mine" page: a settings list item with a leading symbol, 16 pixels of horizontal
// padding and a 12-pixel gap after the symbol.
import QtQuick
import Orvane.Theme
import Orvane.Widgets

ListItem {
    id: row
    property string glyph: ""
    width: parent ? parent.width : implicitWidth
    leftPadding: 16 + 24 + 12

    Text {
        textFormat: Text.PlainText
        x: 16
        width: 24
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignHCenter
        text: row.glyph
        font.pixelSize: 20
        color: Theme.onSurfaceVariant
    }
}
