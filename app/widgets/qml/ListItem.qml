// A settings row. What a tap does is decided by its delegate kind:
//   "plain"   the row's own `tapped` signal;
//   "input"   opens an InputDialog (inputTitle, value, suffix, validator, resetValue) and emits
//             changed(text) or changed(null) when dismissed;
//   "options" opens an OptionsDialog (options, value, textOf) and emits changed(value | null);
//   "open"    opens `page` (container transform on the mobile layout, a fading full page
//             otherwise) and emits changed(result | null);
//   "switch"  a trailing switch; a tap anywhere emits changed(!checked);
//   "radio"   a leading radio; a tap emits tapped.
import QtQuick
import Orvane.Widgets
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvane.Theme
import Orvane.Controls

T.ItemDelegate {
    id: row
    objectName: "ListItem"
    // Its title names it to a screen reader, and a press opens it as a click does.
    Accessible.name: row.title
    Accessible.description: row.accessibleSubtitle
    Accessible.onPressAction: if (row.enabled) row.clicked()
    // Tab reaches the row (the template's delegate is passed over) and Enter or Return opens it
    // as Space does; a click leaves the keyboard where it was.
    focusPolicy: Qt.TabFocus
    Keys.onReturnPressed: event => { if (row.enabled && !event.isAutoRepeat) row.clicked() }
    Keys.onEnterPressed: event => { if (row.enabled && !event.isAutoRepeat) row.clicked() }

    property string title: ""
    property string subtitle: ""
    // Plain unless the row builds its subtitle as markup from escaped parts.
    property int subtitleFormat: Text.PlainText
    // What a screen reader reads of the subtitle: its words without the markup of a styled one.
    property string accessibleSubtitle: subtitleFormat === Text.PlainText ? subtitle : ""
    property string delegateKind: "plain"
    property Component leading: null
    property Component trailing: null
    property real horizontalTitleGap: Theme.tokens.spaceXl
    property real minVerticalPadding: Theme.tokens.spaceLg
    property real minTileHeight: 0

    // input / options
    property string dialogTitle: title
    property var value: undefined
    property string suffixText: ""
    property var validator: null
    property var resetValue: undefined
    property var options: []
    property var textOf: null
    // open
    property var page: null
    property var pageProperties: ({})
    property var maxWidth: undefined
    property bool blur: true
    // switch / radio
    property bool switchChecked: false
    property bool radioChecked: false

    signal tapped()
    signal changed(var value)

    leftPadding: Theme.tokens.spaceXl
    rightPadding: Theme.tokens.spaceXl
    topPadding: minVerticalPadding
    bottomPadding: minVerticalPadding
    implicitWidth: 320
    implicitHeight: Math.max(minTileHeight, subtitle.length > 0 ? 64 : Theme.tokens.controlHeightLarge,
                             implicitContentHeight + topPadding + bottomPadding)

    function open() {
        const nav = row.BaseNavigator.navigator
        if (!nav)
            return
        switch (row.delegateKind) {
        case "input":
            nav.openDialog(Routes.url("InputDialog"), {
                title: row.dialogTitle, value: row.value === undefined ? "" : String(row.value),
                suffixText: row.suffixText, validator: row.validator, resetValue: row.resetValue
            }, result => row.changed(result))
            break
        case "options":
            nav.openDialog(Routes.url("OptionsDialog"), {
                title: row.dialogTitle, options: row.options, value: row.value, textOf: row.textOf
            }, result => row.changed(result))
            break
        case "open":
            if (nav.mobile)
                nav.openContainer(row, row.page, row.pageProperties, result => row.changed(result))
            else
                nav.openExtend(row.page, row.pageProperties, result => row.changed(result),
                               { maxWidth: row.maxWidth, blur: row.blur, page: true })
            break
        case "switch":
            row.changed(!row.switchChecked)
            break
        default:
            row.tapped()
        }
    }
    onClicked: open()

    contentItem: RowLayout {
        spacing: row.horizontalTitleGap
        RadioButton {
            objectName: "radio"
            visible: row.delegateKind === "radio"
            checked: row.radioChecked
            Accessible.name: row.title
            onClicked: row.tapped()
        }
        Loader {
            objectName: "leading"
            active: row.leading !== null && row.delegateKind !== "radio"
            visible: active
            sourceComponent: row.leading
        }
        ColumnLayout {
            spacing: Theme.tokens.spaceXxs
            Layout.fillWidth: true
            Text {
                objectName: "title"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: row.title
                font: Theme.bodyLarge.font
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            Text {
                objectName: "subtitle"
                textFormat: row.subtitleFormat
                Layout.fillWidth: true
                visible: row.subtitle.length > 0
                text: row.subtitle
                font: Theme.bodyMedium.font
                color: Theme.onSurfaceVariant
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
        }
        Switch {
            objectName: "switch"
            visible: row.delegateKind === "switch"
            checked: row.switchChecked
            // A screen reader names the switch after its row; alone it would be an unnamed box.
            Accessible.name: row.title
            // The switch reports like a tap on the row: the negated value, once.
            onToggled: { checked = Qt.binding(() => row.switchChecked); row.changed(!row.switchChecked) }
        }
        Loader {
            objectName: "trailing"
            active: row.trailing !== null && row.delegateKind !== "switch"
            visible: active
            sourceComponent: row.trailing
        }
    }

    // A bare item, not a transparent Rectangle: that one still made a scene-graph node, which the
    // GL renderer drew as an opaque black box over the page on later frames (every row of the
    // Mine page after a live theme switch).
    background: Item {
        StateLayer {
            anchors.fill: parent
            tint: Theme.onSurface
            hovered: row.hovered
            pressed: row.down
            focused: row.visualFocus
        }
    }
}
