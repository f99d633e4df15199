// The leading symbol of a configuration row.
import QtQuick
import Orvane.Theme

Text {
    textFormat: Text.PlainText
    property string glyph: ""
    width: 24
    horizontalAlignment: Text.AlignHCenter
    text: glyph
    font.pixelSize: 20
    color: Theme.onSurfaceVariant
}
