// A list row: optional leading and trailing items, a title-medium title and a body-small
// subtitle; the selected row takes surfaceContainerLow.
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvane.Theme

T.ItemDelegate {
    id: control
    // A screen reader's press does what a click does (the template's own press action did nothing).
    Accessible.onPressAction: if (control.enabled) control.clicked()
    // Enter and Return press it as Space does.
    Keys.onReturnPressed: event => { if (control.enabled && !event.isAutoRepeat) control.clicked() }
    Keys.onEnterPressed: event => { if (control.enabled && !event.isAutoRepeat) control.clicked() }
    // Tab reaches a row (the template's delegate is passed over); a click leaves the keyboard
    // where it was, as on the other pressable rows and cards.
    focusPolicy: Qt.TabFocus

    property string title: text
    property string subtitle: ""
    property Component leading: null
    property Component trailing: null
    property bool selected: false

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(subtitle.length > 0 ? 64 : Theme.tokens.controlHeightLarge, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: Theme.tokens.spaceXl
    rightPadding: Theme.tokens.spaceXl
    topPadding: Theme.tokens.spaceMd
    bottomPadding: Theme.tokens.spaceMd
    spacing: Theme.tokens.spaceXl

    contentItem: RowLayout {
        spacing: control.spacing
        Loader {
            objectName: "leading"
            sourceComponent: control.leading
            active: control.leading !== null
            visible: active
        }
        ColumnLayout {
            spacing: 0
            Layout.fillWidth: true
            Text {
                objectName: "title"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: control.title
                font: Theme.titleMedium.font
                color: control.enabled ? Theme.tokens.listTileText : Theme.withAlpha(Theme.onSurface, 0.38)
                lineHeight: Measure.titleMediumHeight
                lineHeightMode: Text.FixedHeight
                elide: Text.ElideRight
            }
            Text {
                objectName: "subtitle"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                visible: control.subtitle.length > 0
                text: control.subtitle
                font: Theme.bodySmall.font
                color: Theme.onSurfaceVariant
                lineHeight: Measure.bodySmallHeight
                lineHeightMode: Text.FixedHeight
                elide: Text.ElideRight
            }
        }
        Loader {
            objectName: "trailing"
            sourceComponent: control.trailing
            active: control.trailing !== null
            visible: active
        }
    }

    background: Rectangle {
        objectName: "background"
        color: control.selected ? Theme.tokens.listTileSelectedColor : Theme.tokens.listTileColor
        StateLayer {
            anchors.fill: parent
            tint: Theme.onSurface
            hovered: control.hovered
            pressed: control.down
            focused: control.visualFocus
        }
    }
}
