// The actions of a bar: the controls separated by `space` (4) and followed by one 8-pixel gap.
import QtQuick
import Orvane.Widgets
import Orvane.Theme

Row {
    objectName: "genActions"
    property real space: Theme.tokens.spaceXs
    spacing: space
    rightPadding: Theme.tokens.spaceMd
}
