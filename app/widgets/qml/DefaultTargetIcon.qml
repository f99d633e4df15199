// The default icon of a proxy target, as large as the box it fills.
import QtQuick
import Orvane.Widgets
import Orvane.Theme

Text {
    objectName: "defaultIcon"
    textFormat: Text.PlainText
    text: "\u25CE"
    font.pixelSize: Math.max(1, height)
    color: Theme.onSurfaceVariant
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
