import QtQuick
import Orvane.Theme

ButtonBase {
    leftPadding: Theme.tokens.spaceLg
    rightPadding: Theme.tokens.spaceLg
    contentColor: Theme.tokens.textButtonForeground
}
