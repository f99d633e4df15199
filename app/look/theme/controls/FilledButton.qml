import QtQuick
import Orvane.Theme
import Orvane.Controls

ButtonBase {
    compact: CompactButtons.filled
    containerColor: Theme.tokens.filledButtonBackground
    contentColor: Theme.tokens.filledButtonForeground
}
