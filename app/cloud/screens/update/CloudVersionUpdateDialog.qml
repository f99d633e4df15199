// The update offer at start-up: "有新版本啦" (optional, "稍后再说" closes it) or "版本更新"
// (forced: no way out but the update). The update button closes it with true; with no address
// for this computer it stays open and says so.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.Widgets
import Orvane.CloudKit
import Orvane.L10n

CommonDialog {
    id: dialog
    // Fixed texts: the product's own Chinese texts, shown as they are in every language.
    readonly property string laterText: FixedTexts.updateLater
    readonly property string updateNowText: FixedTexts.updateNow
    readonly property string noNotesText: FixedTexts.updateNoNotes
    readonly property string badAddressText: FixedTexts.updateBadAddress
    objectName: "CloudVersionUpdateDialog"

    property bool forced: false
    property string versionLine: ""
    property var releaseNotes: []
    property string address: ""

    function handleBack() {
        // The back or escape action closes only an optional offer.
        if (!dialog.forced)
            dialog.BaseNavigator.pop(false);
        return true;
    }

    Text {
        objectName: "updateVersionLine"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        textFormat: Text.PlainText
        width: parent.width
        wrapMode: Text.Wrap
        text: dialog.versionLine
        color: Theme.onSurfaceVariant
        font: Theme.bodySmall.font
    }
    Item { width: 1; height: 12 }
    Repeater {
        model: dialog.releaseNotes.length > 0 ? dialog.releaseNotes : [dialog.noNotesText]
        Text {
            textFormat: Text.PlainText
            required property string modelData
            objectName: "updateNote"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            width: parent ? parent.width : 0
            wrapMode: Text.Wrap
            text: modelData
            color: Theme.onSurface
            font: Theme.bodyMedium.font
        }
    }

    actions: [
        TextButton {
            objectName: "updateLater"
            visible: !dialog.forced
            text: dialog.laterText
            onClicked: dialog.BaseNavigator.pop(false)
        },
        TextButton {
            objectName: "updateNow"
            text: dialog.updateNowText
            onClicked: {
                if (dialog.address.length === 0)
                    CloudToast.show(dialog, dialog.badAddressText);
                else
                    dialog.BaseNavigator.pop(true);
            }
        }
    ]
}
