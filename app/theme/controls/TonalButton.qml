import QtQuick
import Orvane.Theme

ButtonBase {
    containerColor: Theme.secondaryContainer
    contentColor: Theme.onSecondaryContainer
}
