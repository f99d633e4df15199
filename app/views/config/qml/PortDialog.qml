pragma ComponentBehavior: Bound
// The five listening ports: the mixed port always, the four others on demand. Every field is
// checked on submit, shown or not; a hidden field with a message is shown so its message can be
// read. Enter in any field submits; a tap outside closes without a change.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n
import Orvane.Widgets
import Orvane.Config

CommonDialog {
    id: dialog
    objectName: "_PortDialog"
    title: L10n.port

    property bool showMore: false
    // A field's message shows once the user touched it (or after a submit).
    property var touched: [false, false, false, false, false]
    // What the five fields hold, in field order (read once from the stored settings on opening).
    property var texts: ports.initialTexts

    PortDialogViewModel { id: ports }

    function errorOf(index) {
        return dialog.touched[index] ? ports.validate(dialog.texts, index) : ""
    }
    function setText(index, text) {
        if (dialog.texts[index] === text)
            return
        const next = dialog.texts.slice()
        next[index] = text
        dialog.texts = next
    }
    function touch(index) {
        if (dialog.touched[index])
            return
        const next = dialog.touched.slice()
        next[index] = true
        dialog.touched = next
    }
    function handleUpdate() {
        dialog.touched = [true, true, true, true, true]
        // A message under a hidden field must be readable: show the further fields.
        for (let i = 1; i < 5; ++i) {
            if (ports.validate(dialog.texts, i).length > 0)
                dialog.showMore = true
        }
        if (ports.firstInvalid(dialog.texts) >= 0)
            return
        if (ports.submit(dialog.texts))
            dialog.BaseNavigator.pop(true)
    }
    function handleReset() {
        dialog.BaseNavigator.openDialog(Routes.url("ConfirmDialog"), {
            title: L10n.tip, message: L10n.resetTip, confirmText: L10n.confirm, cancelText: L10n.cancel
        }, answer => {
            if (answer !== true)
                return
            ports.reset()
            dialog.BaseNavigator.pop(true)
        })
    }
    function handleMore() {
        dialog.showMore = !dialog.showMore
    }

    Item {
        width: parent ? parent.width : 0
        height: fields.implicitHeight
        clip: true
        Behavior on height { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }

        Column {
            id: fields
            width: parent.width
            spacing: Theme.tokens.spaceXl

            Repeater {
                model: 5
                delegate: Column {
                    id: portColumn
                    required property int index
                    readonly property string errorText: dialog.errorOf(index)
                    objectName: ["mixedPortField", "portField", "socksPortField", "redirPortField", "tproxyPortField"][index]
                    width: fields.width
                    spacing: Theme.tokens.spaceXs
                    visible: index === 0 || dialog.showMore
                    OutlinedTextField {
                        objectName: "input"
                        width: parent.width
                        label: ports.labels[portColumn.index]
                        text: ports.initialTexts[portColumn.index]
                        inputMethodHints: Qt.ImhUrlCharactersOnly
                        onTextChanged: dialog.setText(portColumn.index, text)
                        onTextEdited: dialog.touch(portColumn.index)
                        onAccepted: dialog.handleUpdate()
                    }
                    Text {
                        objectName: "errorText"
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        textFormat: Text.PlainText
                        x: Theme.tokens.spaceXl
                        width: parent.width - Theme.tokens.spaceXxxl
                        visible: portColumn.errorText.length > 0
                        text: portColumn.errorText
                        wrapMode: Text.Wrap
                        font: Theme.bodySmall.font
                        color: Theme.error
                    }
                }
            }
        }
    }

    actions: [
        Item {
            width: Math.max(48, dialog.width - 48 - resetButton.width - submitButton.width)
            height: Theme.tokens.controlHeightSmall
            IconButton {
                objectName: "moreButton"
                text: L10n.more
                anchors.left: parent.left
                anchors.leftMargin: Theme.tokens.spaceMd
                anchors.verticalCenter: parent.verticalCenter
                onClicked: dialog.handleMore()
                CommonExpandIcon {
                    anchors.centerIn: parent
                    expanded: dialog.showMore
                }
            }
        },
        TextButton {
            id: resetButton
            objectName: "resetButton"
            text: L10n.reset
            onClicked: dialog.handleReset()
        },
        TextButton {
            id: submitButton
            objectName: "submitButton"
            text: L10n.submit
            onClicked: dialog.handleUpdate()
        }
    ]
}
