import QtQuick
import Orvane.Theme
import Orvane.Controls

ButtonBase {
    compact: CompactButtons.filled
    containerColor: Theme.secondaryContainer
    contentColor: Theme.onSecondaryContainer
}
