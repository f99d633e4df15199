// The code editor page: the document with highlighting, line numbers and fold markers, the find
// bar, the selection menu, and the title field in the bar. It stores nothing: `onSave(page, title,
// text)` decides what saving means (its absence makes the page a read-only viewer) and
// `onPop(page, title, text)` (a bool or a promise of one) whether the page may be left.
// `close(result)` closes the page with a result.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n
import Orvane.Editor

CommonScaffold {
    id: page
    objectName: "EditorPage"

    // Inputs, set once by the caller.
    property string content: ""
    property var languages: []
    property bool titleEditable: false
    property bool importEnabled: false
    property var onSave: null
    property var onPop: null
    property string sheetType: ""

    readonly property bool readOnly: typeof page.onSave !== "function"
    // The title field's text.
    property string titleText: title
    readonly property bool saveEnabled: doc.changed || titleText !== title
    readonly property bool mobile: BaseNavigator.navigator ? BaseNavigator.navigator.mobile : width <= 600
    readonly property alias document: doc
    readonly property alias editor: edit
    property bool alive: true
    property bool leaving: false

    function currentText() { return doc.text() }
    function close(result) { page.BaseNavigator.pop(result) }
    function saveDocument() {
        const save = page.onSave
        if (typeof save === "function")
            save(page, page.titleText, doc.text())
    }
    // The leave check: without onPop the page closes; otherwise only a true answer closes it.
    function handleBack() {
        if (typeof page.onPop !== "function")
            return false
        if (page.leaving)
            return true
        page.leaving = true
        const settle = ok => {
            page.leaving = false
            if (ok === true && page.alive)
                page.BaseNavigator.pop()
        }
        const ask = page.onPop
        const answer = ask(page, page.titleText, doc.text())
        if (answer && typeof answer.then === "function")
            answer.then(settle, () => settle(false))
        else
            settle(answer)
        return true
    }
    function importFromUrl() {
        page.BaseNavigator.openDialog(Routes.url("InputDialog"), {
            title: L10n["import"],
            labelText: L10n.url,
            value: "",
            validator: t => t.length === 0 ? L10n.emptyTip(L10n.value)
                                           : (!doc.isUrl(t) ? L10n.urlTip(L10n.value) : "")
        }, result => {
            if (result !== null && result !== undefined && page.alive)
                doc.importFromUrl(result)
        })
    }
    function moreItems(canUndo, canRedo) {
        const search = { label: L10n.search, icon: "search", action: () => { doc.find.open(); findPanel.focusInput() } }
        const undo = { label: L10n.undo, icon: "undo", action: canUndo && !page.readOnly ? () => edit.undo() : undefined }
        const redo = { label: L10n.redo, icon: "redo", action: canRedo && !page.readOnly ? () => edit.redo() : undefined }
        if (!page.importEnabled || page.readOnly)
            return [search, undo, redo]
        return [search, undo, redo, { label: L10n.externalFetch, icon: "arrow_downward", subItems: [
            { label: L10n.importUrl, action: () => page.importFromUrl() },
            { label: L10n.importFile, action: () => doc.importFromFile() }
        ] }]
    }
    function selectionItems() {
        const all = edit.selectionStart === 0 && edit.selectionEnd === edit.length
        const entries = doc.selectionMenuEntries(edit.selectedText.length > 0, all, page.readOnly)
        const actions = { copy: () => edit.copy(), paste: () => edit.paste(), cut: () => edit.cut(),
                          selectAll: () => edit.selectAll() }
        return entries.map(e => ({ label: L10n.text(e), action: actions[e] }))
    }
    function showSelectionMenu(x, y) {
        const items = page.selectionItems()
        selectionBox.close()
        if (items.length === 0)
            return
        // In the anchor's own parent's coordinates (the page's body, below the bar): the menu
        // opens where the press was, on the selection.
        const p = selectionAnchor.parent.mapFromItem(edit, x, y)
        selectionAnchor.x = p.x
        selectionAnchor.y = p.y
        selectionBox.items = items
        selectionBox.openAtBox()
    }

    Component.onDestruction: alive = false

    // The bar loads the title field, so the component cannot be bound to this file; it reaches
    // the page and the document by their ids.
    // qmllint disable unqualified
    titleItem: Component {
        Item {
            height: Theme.tokens.controlHeightSmall
            TextInput {
                id: titleField
                objectName: "titleField"
                anchors.fill: parent
                verticalAlignment: TextInput.AlignVCenter
                text: page.title
                maximumLength: doc.titleMaxLength()
                enabled: page.titleEditable
                readOnly: !page.titleEditable
                font: Theme.titleLarge.font
                color: Theme.onSurface
                clip: true
                selectByMouse: true
                onTextChanged: page.titleText = text
                Text {
                    objectName: "titleHint"
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    visible: titleField.text.length === 0
                    text: L10n.unnamed
                    font: Theme.titleLarge.font
                    color: Theme.onSurfaceVariant
                }
            }
        }
    }
    // qmllint enable unqualified

    actions: [
        IconButton {
            objectName: "saveButton"
            Accessible.name: L10n.save
            visible: !page.readOnly
            enabled: page.saveEnabled
            iconName: "save"
            onClicked: page.saveDocument()
        },
        CommonPopupBox {
            id: moreBox
            objectName: "moreMenu"
            items: page.moreItems(edit.canUndo, edit.canRedo)
            IconButton {
                objectName: "moreButton"
                iconName: "more_vert"
                Accessible.name: L10n.more
                onClicked: moreBox.open(Qt.point(0, page.mobile ? 0 : 20))
            }
        }
    ]

    EditorDocumentViewModel {
        id: doc
        languages: page.languages
        Component.onCompleted: load(page.content)
        onImported: replaced => { if (replaced) edit.cursorPosition = 0 }
    }
    Connections {
        target: doc.find
        function onCurrentMatchMoved(start, length) {
            doc.reveal(start)
            edit.select(start, start + length)
            const r = edit.positionToRectangle(start)
            const top = edit.y + r.y
            if (top < flick.contentY + findPanel.preferredHeight || top + r.height > flick.contentY + flick.height)
                flick.contentY = Math.max(0, Math.min(flick.contentHeight - flick.height, top - flick.height / 3))
        }
    }
    Connections {
        target: edit
        function onSelectedTextChanged() {
            if (selectionBox.isOpen && edit.selectedText.length === 0)
                selectionBox.close()
        }
    }

    Rectangle {
        objectName: "editorBody"
        anchors.fill: parent
        color: "#FAFAFA"

        Flickable {
            id: flick
            objectName: "editorFlickable"
            anchors.fill: parent
            anchors.rightMargin: Theme.tokens.spaceXl
            contentWidth: width
            contentHeight: Math.max(height, edit.y + edit.height)
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: CommonScrollBar {}

            CodeGutter {
                id: gutter
                objectName: "CodeGutter"
                x: 0
                y: flick.contentY
                width: numbersWidth + foldColumnWidth
                height: flick.height
                document: doc
                viewportY: flick.contentY
                textTop: edit.y
                font: edit.font
                // A press on a fold marker folds its block or opens it again.
                MouseArea {
                    objectName: "foldColumn"
                    x: gutter.numbersWidth
                    width: gutter.foldColumnWidth
                    height: parent.height
                    onClicked: mouse => {
                        const line = gutter.foldLineAt(mouse.y)
                        if (line > 0)
                            doc.toggleFold(line)
                    }
                }
            }
            MatchOverlay {
                objectName: "MatchOverlay"
                x: edit.x
                y: flick.contentY
                width: edit.width
                height: flick.height
                document: doc
                viewportY: flick.contentY
                textTop: edit.y
            }
            CodeText {
                objectName: "CodeText"
                x: edit.x
                y: flick.contentY
                width: edit.width
                height: flick.height
                document: doc
                view: edit
                viewportY: flick.contentY
                textTop: edit.y
            }
            CodeView {
                id: edit
                objectName: "codeField"
                // A screen reader names the document by its title.
                Accessible.role: Accessible.EditableText
                Accessible.name: page.titleText
                x: gutter.width
                y: findPanel.preferredHeight
                width: flick.width - x
                document: doc
                readOnly: page.readOnly
                activeFocusOnPress: !page.readOnly
                pageHeight: flick.height
                font.family: "JetBrains Mono"
                font.pixelSize: Theme.bodyLarge.font.pixelSize
                color: "#383A42"
                selectionColor: Theme.withAlpha(Theme.primary, 0.3)
                // Typing or moving into a folded block opens it.
                onCursorPositionChanged: doc.reveal(cursorPosition)
                onCursorRectangleChanged: {
                    if (!activeFocus)
                        return
                    const top = edit.y + cursorRectangle.y
                    if (top < flick.contentY)
                        flick.contentY = top
                    else if (top + cursorRectangle.height > flick.contentY + flick.height)
                        flick.contentY = top + cursorRectangle.height - flick.height
                }
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.RightButton
                    onClicked: mouse => page.showSelectionMenu(mouse.x, mouse.y)
                    onPressAndHold: mouse => page.showSelectionMenu(mouse.x, mouse.y)
                }
            }
        }

        FindPanel {
            id: findPanel
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            find: doc.find
            mobile: page.mobile
        }
    }

    Item {
        id: selectionAnchor
        width: 1
        height: 1
    }
    CommonPopupBox {
        id: selectionBox
        objectName: "selectionMenu"
        parent: selectionAnchor
        function close() {
            if (selectionBox.route)
                selectionBox.route.dismiss()
        }
    }
}
