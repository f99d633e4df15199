import QtQuick
import Orvane.Theme

ButtonBase {
    containerColor: Theme.tokens.filledButtonBackground
    contentColor: Theme.tokens.filledButtonForeground
}
