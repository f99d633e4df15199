// Records a key combination for one action: the last key pressed is the key, every modifier held
// with it a modifier. Key events that reach the dialog through the focus are all swallowed, so no
// shortcut acts while it is open; the recording itself watches every key event of the application.
// Closes with "stored", "invalid", "conflict" or "removed".
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n
import Orvane.Widgets
import Orvane.Config

CommonDialog {
    id: dialog
    // Fixed texts: symbols and figures, not words.
    readonly property string keyJoiner: "+"
    objectName: "HotKeyRecorder"

    property string action: "start"

    title: recorder.title
    focus: true
    Keys.onPressed: event => event.accepted = true
    Keys.onReleased: event => event.accepted = true

    HotKeyRecorderViewModel {
        id: recorder
        action: dialog.action
        // Listens until the dialog starts closing (its item is deleted later), so the system-wide
        // keys come back as soon as it closes.
        active: !(dialog.BaseNavigator.route && dialog.BaseNavigator.route.closing)
    }
    Component.onCompleted: dialog.forceActiveFocus()

    Item {
        width: parent ? parent.width : 300
        height: Math.max(Theme.tokens.controlHeightLarge, keys.implicitHeight)
        Text {
            objectName: "pressKeyboard"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            visible: !recorder.hasKey
            text: L10n.pressKeyboard
            font: Theme.titleMedium.font
            color: Theme.onSurface
        }
        Flow {
            id: keys
            objectName: "recordedKeys"
            width: parent.width
            visible: recorder.hasKey
            spacing: Theme.tokens.spaceMd
            Repeater {
                model: recorder.modifierLabels
                delegate: KeyboardKeyBox { required property string modelData; label: modelData }
            }
            Text {
                objectName: "plus"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                textFormat: Text.PlainText
                visible: recorder.modifierLabels.length > 0
                height: 44
                verticalAlignment: Text.AlignVCenter
                text: dialog.keyJoiner
                font: Theme.titleMedium.font
                color: Theme.onSurface
            }
            KeyboardKeyBox { objectName: "keyBox"; label: recorder.keyLabel }
        }
    }

    actions: [
        TextButton {
            objectName: "removeButton"
            text: L10n.remove
            onClicked: {
                recorder.remove()
                dialog.BaseNavigator.pop("removed")
            }
        },
        Item { width: Theme.tokens.spaceXs; height: 1 },
        TextButton {
            objectName: "confirmButton"
            text: L10n.confirm
            onClicked: dialog.BaseNavigator.pop(recorder.confirm())
        }
    ]
}
