// The edit form of one profile: name, address, auto update with its interval, and the stored
// document (edit in the code editor with the core's check, or upload). Nothing is stored until
// Save; leaving with a new document asks first.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n
import Orvane.Editor
import Orvane.Profiles

Item {
    id: view
    objectName: "EditProfileView"

    property string profileId
    property bool alive: true
    readonly property var form: edit.form

    Component.onDestruction: {
        alive = false
        if (form)
            form.closed()
    }

    function close() {
        if (view.alive)
            view.BaseNavigator.pop()
    }
    function handleBack() {
        if (!form)
            return false
        return !form.handleBack(() => view.close())
    }
    function editFile() {
        form.openEditor(text => {
            if (!view.alive)
                return
            view.BaseNavigator.push(Routes.url("EditorPage"), {
                title: form.editorTitle,
                content: text,
                languages: ["yaml"],
                onSave: (editor, title, t) => view.saveEdited(editor, t),
                onPop: (editor, title, t) => view.leaveEditor(editor, t)
            })
        })
    }
    function saveEdited(editor, text) {
        form.submitEditorText(text, accepted => {
            if (accepted && editor.alive)
                editor.close(text)
        })
    }
    function leaveEditor(editor, text) {
        return new Promise(resolve => {
            if (!form.editorTextChanged(text)) {
                resolve(true)
                return
            }
            form.askCacheChanges(form.editorTitle, confirmed => {
                if (confirmed && editor.alive) {
                    view.saveEdited(editor, text)
                    resolve(false)
                } else {
                    resolve(true)
                }
            })
        })
    }

    EditProfileViewModel {
        id: edit
        profileId: view.profileId
    }

    Flickable {
        anchors.fill: parent
        contentHeight: rows.height + Theme.tokens.fabClearance
        visible: view.form !== null
        Column {
            id: rows
            x: Theme.tokens.spaceXl
            width: parent.width - Theme.tokens.spaceXxxl
            spacing: Theme.tokens.spaceLg

            OutlinedTextField {
                objectName: "nameField"
                width: parent.width
                label: L10n.name
                text: view.form ? view.form.label : ""
                onTextEdited: view.form.label = text
            }
            Text {
                objectName: "nameError"
                textFormat: Text.PlainText
                visible: text.length > 0
                text: view.form && view.form.errors.label ? view.form.errors.label : ""
                font: Theme.bodySmall.font
                color: Theme.error
            }
            // One to five lines: a long address wraps in full rather than showing only its end.
            OutlinedTextArea {
                objectName: "urlField"
                visible: view.form && view.form.isUrlProfile
                width: parent.width
                minLines: 1
                maxLines: 5
                label: L10n.url
                inputMethodHints: Qt.ImhUrlCharactersOnly
                text: view.form ? view.form.url : ""
                onTextEdited: view.form.url = text
            }
            Text {
                objectName: "urlError"
                textFormat: Text.PlainText
                visible: text.length > 0
                text: view.form && view.form.errors.url ? view.form.errors.url : ""
                font: Theme.bodySmall.font
                color: Theme.error
            }
            ListItem {
                objectName: "autoUpdateRow"
                visible: view.form && view.form.isUrlProfile
                width: parent.width
                title: L10n.autoUpdate
                delegateKind: "switch"
                switchChecked: view.form ? view.form.autoUpdate : false
                onChanged: value => view.form.autoUpdate = value
            }
            OutlinedTextField {
                objectName: "intervalField"
                visible: view.form && view.form.isUrlProfile && view.form.autoUpdate
                width: parent.width
                label: L10n.autoUpdateInterval
                text: view.form ? view.form.interval : ""
                onTextEdited: view.form.interval = text
            }
            Text {
                objectName: "intervalError"
                textFormat: Text.PlainText
                visible: text.length > 0
                text: view.form && view.form.errors.interval ? view.form.errors.interval : ""
                font: Theme.bodySmall.font
                color: Theme.error
            }
            Column {
                objectName: "storedFileRow"
                visible: view.form && view.form.hasFileInfo
                width: parent.width
                spacing: Theme.tokens.spaceXs
                opacity: visible ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 300 } }
                ListItem {
                    width: parent.width
                    title: L10n.profile
                }
                Text {
                    objectName: "fileInfo"
                    textFormat: Text.PlainText
                    x: Theme.tokens.spaceXl
                    text: view.form ? view.form.fileInfoText : ""
                    font: Theme.bodyMedium.font
                    color: Theme.onSurfaceVariant
                }
                Row {
                    x: Theme.tokens.spaceXl
                    spacing: Theme.tokens.spaceMd
                    CommonChip {
                        objectName: "editFileChip"
                        text: L10n.edit
                        iconName: "edit"
                        onClicked: view.editFile()
                    }
                    CommonChip {
                        objectName: "uploadChip"
                        text: L10n.upload
                        iconName: "upload"
                        onClicked: view.form.uploadFile()
                    }
                }
            }
        }
    }
    CommonFloatingActionButton {
        objectName: "saveButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.tokens.spaceXl
        iconName: "save"
        label: L10n.save
        onClicked: view.form.save(() => view.close())
    }
}
