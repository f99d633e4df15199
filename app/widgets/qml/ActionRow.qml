// The actions of a bar: the controls separated by `space` (4) and followed by one 8-pixel gap.
import QtQuick
import Orvane.Widgets

Row {
    objectName: "genActions"
    property real space: 4
    spacing: space
    rightPadding: 8
}
