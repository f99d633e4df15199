// The kit's shadow: the raised shape's outline in the theme's shadow colour, a few pixels lower,
// drawn beneath it (a child at z -1 of the raised item, given its radius). Flat colour on purpose:
// it looks the same in the software renderer, which draws no blur.
import QtQuick
import Orvane.Theme

Rectangle {
    property real offset: 3
    property real strength: 0.12

    z: -1
    anchors.fill: parent
    anchors.topMargin: offset
    anchors.bottomMargin: -offset
    color: Theme.withAlpha(Theme.shadow, strength)
}
