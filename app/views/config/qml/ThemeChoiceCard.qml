// A choice card of the theme page (a mode or a style preset): symbol, 8 pixels, label.
import QtQuick
import Orvane.Theme
import Orvane.Widgets

CommonCard {
    id: card
    property string glyph: ""
    property string label: ""
    height: 56
    width: choiceRow.implicitWidth + 32
    Row {
        id: choiceRow
        x: 16
        height: 56
        spacing: 8
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: card.glyph
            font.pixelSize: 20
            color: Theme.onSurfaceVariant
        }
        Text {
            objectName: "choiceLabel"
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: card.label
            font: Theme.bodyMedium.font
            color: Theme.onSurface
        }
    }
}
