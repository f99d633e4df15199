// A link that could not be opened: the hint, then the address as selectable text; "copy" closes
// the dialog with "copy" (the caller copies the address and shows its notice).
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n
import Orvane.Widgets

CommonDialog {
    id: dialog
    objectName: "CloudOpenUrlFailedDialog"

    property string titleKey
    property string hintKey
    property string hint
    property string url
    property string closeKey
    property string copyKey

    Text {
        objectName: "hintText"
        textFormat: Text.PlainText
        width: parent ? parent.width : implicitWidth
        text: dialog.hint
        color: Theme.onSurfaceVariant
        font.family: Theme.bodyMedium.font.family
        font.pixelSize: Theme.bodyMedium.pixelSize
        lineHeight: 1.45
        wrapMode: Text.Wrap
    }
    Item {
        width: 1
        height: 12
    }
    TextEdit {
        objectName: "urlText"
        width: parent ? parent.width : implicitWidth
        text: dialog.url
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.WrapAnywhere
        color: Theme.primary
        selectionColor: Theme.withAlpha(Theme.primary, 0.3)
        selectedTextColor: Theme.onSurface
        font.family: Theme.bodyMedium.font.family
        font.pixelSize: Theme.bodyMedium.pixelSize
    }

    actions: [
        TextButton {
            objectName: "closeButton"
            text: L10n.localeName.length >= 0 ? L10n.text(dialog.closeKey) : ""
            onClicked: BaseNavigator.pop(null)
        },
        FilledButton {
            objectName: "copyButton"
            text: L10n.localeName.length >= 0 ? L10n.text(dialog.copyKey) : ""
            onClicked: BaseNavigator.pop("copy")
        }
    ]
}
