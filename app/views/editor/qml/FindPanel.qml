// The find bar laid over the top of the editor: the pattern field with the case and expression
// toggles, the match counter, previous / next and close. One row on wide layouts, two on mobile.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n
import Orvane.Editor

Rectangle {
    id: panel
    // Fixed texts: symbols and figures, not words.
    readonly property string matchCaseLabel: "Aa"
    readonly property string regexLabel: ".*"
    objectName: "FindPanel"

    required property FindViewModel find
    property bool mobile: false
    // Height the editor keeps free above the text while the bar shows.
    readonly property real preferredHeight: find.active ? (mobile ? 112 : 60) : 0
    readonly property alias input: input

    visible: find.active
    height: preferredHeight
    color: Theme.surface

    function focusInput() { input.forceActiveFocus() }

    component Toggle: Rectangle {
        id: toggle
        property string label
        property bool on: false
        signal toggled()
        width: 28
        height: 28
        radius: 6
        color: on ? Theme.secondaryContainer : "transparent"
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: toggle.label
            font: Theme.labelMedium.font
            color: toggle.on ? Theme.onSecondaryContainer : Theme.onSurfaceVariant
        }
        PressArea {
            anchors.fill: parent
            radius: toggle.radius
            text: toggle.label
            Accessible.checkable: true
            Accessible.checked: toggle.on
            onClicked: toggle.toggled()
        }
    }

    Item {
        id: inputBlock
        objectName: "findInputBlock"
        x: Theme.tokens.spaceMd
        y: panel.mobile ? 4 + buttons.height + 4 : (panel.height - 8 - height) / 2
        width: panel.mobile ? panel.width - Theme.tokens.spaceXl : Math.min(360, panel.width - Theme.tokens.spaceXl - counter.width - buttons.width - Theme.tokens.spaceXxl)
        height: input.height

        Rectangle {
            id: input
            objectName: "findInputFrame"
            property alias text: field.text
            width: parent.width - caseToggle.width - regexToggle.width - Theme.tokens.spaceMd
            height: Measure.bodyMediumHeight + Theme.tokens.spaceXl
            radius: Theme.tokens.radiusXs
            color: "transparent"
            border.width: field.activeFocus ? 2 : 1
            border.color: field.activeFocus ? Theme.primary : Theme.outline
            function forceActiveFocus() { field.forceActiveFocus() }
            TextInput {
                id: field
                objectName: "findInput"
                Accessible.name: L10n.search
                anchors.fill: parent
                anchors.leftMargin: Theme.tokens.spaceMdLg
                anchors.rightMargin: Theme.tokens.spaceMdLg
                verticalAlignment: TextInput.AlignVCenter
                clip: true
                font: Theme.bodyMedium.font
                color: Theme.onSurface
                selectByMouse: true
                text: panel.find.pattern
                onTextEdited: panel.find.pattern = text
                function submit() {
                    if (panel.find.hasResult) {
                        panel.find.next()
                        field.forceActiveFocus()
                    }
                }
                Keys.onReturnPressed: submit()
                Keys.onEnterPressed: submit()
            }
        }
        Toggle {
            id: caseToggle
            objectName: "caseToggle"
            anchors.left: input.right
            anchors.leftMargin: Theme.tokens.spaceXs
            anchors.verticalCenter: input.verticalCenter
            label: panel.matchCaseLabel
            on: panel.find.caseSensitive
            onToggled: panel.find.toggleCaseSensitive()
        }
        Toggle {
            id: regexToggle
            objectName: "regexToggle"
            anchors.left: caseToggle.right
            anchors.leftMargin: Theme.tokens.spaceXs
            anchors.verticalCenter: input.verticalCenter
            label: panel.regexLabel
            on: panel.find.regex
            onToggled: panel.find.toggleRegex()
        }
    }

    Text {
        id: counter
        objectName: "findCounter"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        textFormat: Text.PlainText
        x: panel.mobile ? 8 : inputBlock.x + inputBlock.width + 12
        anchors.verticalCenter: buttons.verticalCenter
        text: panel.find.hasResult ? panel.find.counter : L10n.none
        font: Theme.bodyMedium.font
        color: Theme.onSurface
    }

    // Compact 32 px buttons with 16 px icons; close in the filled tonal style.
    CommonMinIconButtonTheme {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: Theme.tokens.spaceMd
        y: panel.mobile ? 4 : (panel.height - 8 - height) / 2
        Row {
            spacing: Theme.tokens.spaceXxs
            IconButton {
                objectName: "previousMatch"
                text: L10n.previous
                iconName: "arrow_upward"
                iconSize: Theme.tokens.iconSizeSm
                enabled: panel.find.hasResult
                onClicked: panel.find.previous()
            }
            IconButton {
                objectName: "nextMatch"
                text: L10n.next
                iconName: "arrow_downward"
                iconSize: Theme.tokens.iconSizeSm
                enabled: panel.find.hasResult
                onClicked: panel.find.next()
            }
            IconButton {
                objectName: "closeFind"
                text: L10n.close
                iconName: "close"
                iconSize: Theme.tokens.iconSizeSm
                tonal: true
                onClicked: panel.find.close()
            }
        }
    }
}
