import QtQuick
import Orvane.Theme

ButtonBase {
    contentColor: Theme.tokens.outlinedButtonForeground
    borderColor: Theme.outline
}
