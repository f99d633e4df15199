// Text whose emoji are drawn with the emoji font ("Twemoji", substituted by the installed colour
// emoji font); rich text with the given line limit.
import QtQuick
import Orvane.Widgets

Text {
    objectName: "EmojiText"
    property string plainText: ""
    textFormat: Text.StyledText
    text: EmojiSpans.markup(plainText)
    elide: Text.ElideRight
}
