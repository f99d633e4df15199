import QtQuick
import Orvane.Theme
import Orvane.Controls

ButtonBase {
    compact: CompactButtons.filled
    containerColor: Theme.tokens.tonalButtonBackground
    contentColor: Theme.tokens.tonalButtonForeground
}
