pragma ComponentBehavior: Bound
// The override scripts: one selected at a time; add or edit one in the code editor (name and
// JavaScript), delete after a question. Back with a selection only clears it.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n
import Orvane.Editor
import Orvane.Profiles

CommonScaffold {
    id: page
    objectName: "ScriptsView"

    property string sheetType: ""
    property bool alive: true
    readonly property alias model: scripts
    readonly property bool hasSelection: scripts.selectedId.length > 0

    title: L10n.script

    Component.onDestruction: alive = false

    function handleBack() { return scripts.handleBack() }
    function openEditor(id) {
        scripts.openEditor(id, inputs => {
            if (!page.alive)
                return
            page.BaseNavigator.push(Routes.url("EditorPage"), {
                title: inputs.title,
                content: inputs.content,
                languages: ["javaScript"],
                titleEditable: true,
                importEnabled: true,
                onSave: (editor, title, text) => page.save(editor, inputs, title, text),
                onPop: (editor, title, text) => page.leave(editor, inputs, title, text)
            })
        })
    }
    // An empty name asks for one first; the view-model checks the name before it writes anything.
    function save(editor, inputs, label, text) {
        const opened = inputs.script || null
        if (label.length === 0) {
            page.BaseNavigator.openDialog(Routes.url("InputDialog"), {
                title: L10n.save,
                value: "",
                hintText: L10n.pleaseEnterScriptName,
                validator: t => scripts.nameError(t, opened ? opened.label : "")
            }, name => {
                if (name)
                    page.store(editor, opened, name, text)
            })
            return
        }
        page.store(editor, opened, label, text)
    }
    function store(editor, opened, label, text) {
        scripts.saveScript(opened, label, text, outcome => {
            if (outcome === 0 /* saved */ && page.alive && editor.alive)
                editor.close()
        })
    }
    function leave(editor, inputs, title, text) {
        return new Promise(resolve => {
            if (text === inputs.content) {
                resolve(true)
                return
            }
            scripts.askSaveChanges(confirmed => {
                if (!confirmed || !page.alive) {
                    resolve(true)
                    return
                }
                page.save(editor, inputs, title, text)
                resolve(false)
            })
        })
    }

    ScriptsViewModel { id: scripts }

    actions: [
        CommonMinIconButtonTheme {
            visible: page.hasSelection
            Row {
                rightPadding: Theme.tokens.spaceXxs
                IconButton {
                    objectName: "deleteButton"
                    text: L10n.delete_
                    tonal: true
                    iconName: "delete"
                    onClicked: scripts.deleteSelectedScript()
                }
            }
        },
        CommonMinFilledButtonTheme {
            Row {
                FilledButton {
                    objectName: "editButton"
                    visible: page.hasSelection
                    text: L10n.edit
                    onClicked: page.openEditor(scripts.selectedId)
                }
                TonalButton {
                    objectName: "addButton"
                    visible: !page.hasSelection
                    text: L10n.add
                    onClicked: page.openEditor("")
                }
            }
        },
        Item { width: Theme.tokens.spaceMd; height: 1 }
    ]

    NullStatus {
        anchors.fill: parent
        visible: scripts.scripts.length === 0
        label: L10n.nullTip(L10n.script)
        illustration: "script"
    }
    ListView {
        objectName: "scriptList"
        anchors.fill: parent
        anchors.margins: Theme.tokens.spaceXl
        visible: scripts.scripts.length > 0
        spacing: Theme.tokens.spaceXs
        model: scripts.scripts
        delegate: Rectangle {
            id: row
            required property var modelData
            objectName: "ScriptItem"
            readonly property bool selected: scripts.selectedId === modelData.id
            width: ListView.view.width
            height: Math.max(Theme.tokens.controlHeightLarge, label.implicitHeight + Theme.tokens.spaceXxl)
            radius: Theme.tokens.radiusMd
            color: selected ? Theme.withAlpha(Theme.secondaryContainer, 0.6) : "transparent"
            PressArea {
                anchors.fill: parent
                radius: row.radius
                cursorShape: Qt.ArrowCursor
                text: row.modelData.label
                Accessible.role: Accessible.ListItem
                Accessible.selectable: true
                Accessible.selected: row.selected
                onClicked: scripts.select(row.modelData.id)
            }
            CommonCheckBox {
                id: box
                anchors.left: parent.left
                anchors.leftMargin: Theme.tokens.spaceMd
                anchors.verticalCenter: parent.verticalCenter
                checked: row.selected
                onClicked: scripts.select(row.modelData.id)
            }
            Text {
                id: label
                objectName: "scriptLabel"
                textFormat: Text.PlainText
                anchors.left: box.right
                anchors.leftMargin: Theme.tokens.spaceMd
                anchors.right: parent.right
                anchors.rightMargin: Theme.tokens.spaceXl
                anchors.verticalCenter: parent.verticalCenter
                text: row.modelData.label
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                font: Theme.bodyLarge.font
                color: Theme.onSurface
            }
        }
    }
}
