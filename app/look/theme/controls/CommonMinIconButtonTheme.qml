// Makes the icon buttons below it compact: 32 x 32 with 4 pixels of padding across and none
// along, a 20 pixel icon (grows with the text scale), no tap area beyond the button.
import QtQuick
import Orvane.Controls

CompactButtonScope {
    kind: CompactButtonScope.Icon
    implicitWidth: childrenRect.width
    implicitHeight: childrenRect.height
}
