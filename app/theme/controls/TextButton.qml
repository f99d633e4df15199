import QtQuick
import Orvane.Theme

ButtonBase {
    leftPadding: 12
    rightPadding: 12
    contentColor: Theme.tokens.textButtonForeground
}
