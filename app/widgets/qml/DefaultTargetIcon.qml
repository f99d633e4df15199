// The default icon of a proxy target, as large as the box it fills.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls

Icon {
    objectName: "defaultIcon"
    name: "public"
    size: Math.min(width, height)
}
