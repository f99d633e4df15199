// Makes the filled (and tonal filled) buttons below it compact: 32 high, at least 56 wide,
// 8 pixels of padding across and none along, no tap area beyond the button.
import QtQuick
import Orvane.Controls

CompactButtonScope {
    kind: CompactButtonScope.Filled
    implicitWidth: childrenRect.width
    implicitHeight: childrenRect.height
}
