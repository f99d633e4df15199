pragma ComponentBehavior: Bound
// Edits a list of texts (or, with mapMode, an ordered text map): add and edit through the add
// dialog with the unique check, reorder by dragging, select, select all, delete, reset.
// Leaving the page (back button or back action) hands back the list (or [{key, value}]); with a
// selection, leaving only clears it.
import QtQuick
import Orvane.Widgets
import Orvane.Controls
import Orvane.L10n
import Orvane.Theme

CommonScaffold {
    id: page
    objectName: mapMode ? "MapInputPage" : "ListInputPage"

    property bool mapMode: false
    // Texts on a list page, [{key, value}] on a map page; read once, when the page is built.
    property var items: []
    readonly property ListEditModel editModel: editState
    readonly property bool selecting: editState.selectionCount > 0

    function handleBack() {
        if (editState.backClearsSelection())
            return true
        page.BaseNavigator.pop(page.mapMode ? editState.mapResult() : editState.listResult())
        return true
    }
    // `editing`: the key (list: the text) of the row to edit, or null to add.
    function addOrEdit(editing) {
        const unique = t => editState.uniqueKeyError(t, editing)
        const props = {
            title: editing === null ? L10n.add : L10n.edit,
            hasKey: page.mapMode,
            keyValue: page.mapMode && editing !== null ? editing : "",
            valueValue: editing === null ? "" : (page.mapMode ? editState.valueOf(editing) : editing)
        }
        if (page.mapMode)
            props.keyValidator = unique
        else
            props.valueValidator = unique
        page.BaseNavigator.openDialog(Routes.url("AddDialog"), props, result => {
            if (result === null || result === undefined)
                return
            if (page.mapMode)
                editState.addOrEdit(editing, result.key, result.value)
            else
                editState.addOrEdit(editing, result, "")
        })
    }
    function askReset() {
        page.BaseNavigator.openDialog(Routes.url("ConfirmDialog"), { message: L10n.resetPageChangesTip },
                                      answer => { if (answer === true) editState.reset() })
    }

    ListEditModel {
        id: editState
        Component.onCompleted: {
            if (page.mapMode)
                entries = page.items || []
            else
                items = page.items || []
        }
        onEditRequested: key => page.addOrEdit(key)
    }

    actions: [
        CommonMinIconButtonTheme {
            visible: page.selecting || editState.changed
            Row {
                rightPadding: Theme.tokens.spaceXxs
                IconButton {
                    objectName: "deleteButton"
                    text: L10n.delete_
                    visible: page.selecting
                    tonal: true
                    iconName: "delete"
                    onClicked: editState.deleteSelected()
                }
                IconButton {
                    objectName: "resetButton"
                    text: L10n.reset
                    visible: !page.selecting && editState.changed
                    tonal: true
                    iconName: "replay"
                    onClicked: page.askReset()
                }
            }
        },
        CommonMinFilledButtonTheme {
            Row {
                FilledButton {
                    objectName: "selectAllButton"
                    visible: page.selecting
                    text: L10n.selectAll
                    onClicked: editState.selectAll()
                }
                TonalButton {
                    objectName: "addButton"
                    visible: !page.selecting
                    text: L10n.add
                    onClicked: page.addOrEdit(null)
                }
            }
        },
        Item { width: Theme.tokens.spaceMd; height: 1 }
    ]

    NullStatus {
        anchors.fill: parent
        visible: editState.count === 0
        label: L10n.noData
        illustration: "data"
    }
    ListView {
        id: list
        objectName: "items"
        anchors.fill: parent
        anchors.leftMargin: Theme.tokens.spaceXl
        anchors.rightMargin: Theme.tokens.spaceXl
        anchors.topMargin: Theme.tokens.spaceXl
        bottomMargin: 80
        visible: editState.count > 0
        clip: true
        model: editState
        delegate: ListEditRow {
            editModel: editState
            showSubtitle: page.mapMode
            width: list.width
        }
    }
}
