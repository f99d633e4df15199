pragma ComponentBehavior: Bound
// Writes one rule line without typing it: the action from a list, the content, the target picked
// or typed, and the two flags for the actions that take them. Closes with the rule
// ({id, value, order}); checked on Confirm only.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n
import Orvane.Profiles

CommonDialog {
    id: dialog
    objectName: "AddOrEditRuleDialog"

    property var rule: null
    property bool submitted: false
    readonly property alias form: form
    // Plain script values, so the menu entries can be built from them.
    readonly property var targetNames: form.targets
    readonly property string contentError: submitted && form.content.length === 0 ? L10n.emptyTip(L10n.content) : ""
    readonly property string targetError: submitted && form.target.length === 0 ? L10n.emptyTip(L10n.ruleTarget) : ""

    title: form.editing ? L10n.editRule : L10n.addRule

    function submit() {
        dialog.submitted = true
        if (form.content.length === 0 || form.target.length === 0)
            return
        dialog.BaseNavigator.pop(form.result())
    }
    function chooseAction() {
        dialog.BaseNavigator.openDialog(Routes.url("OptionsDialog"),
                                        { title: L10n.ruleName, options: form.actions, value: form.action },
                                        picked => { if (picked !== null && picked !== undefined) form.action = picked })
    }

    RuleDialogViewModel {
        id: form
        Component.onCompleted: load(dialog.rule)
    }

    Column {
        width: parent ? parent.width : 0
        spacing: Theme.tokens.spaceLg

        TonalButton {
            objectName: "actionButton"
            text: form.action
            onClicked: dialog.chooseAction()
        }
        OutlinedTextField {
            objectName: "contentField"
            width: parent.width
            label: L10n.content
            text: form.content
            onTextEdited: form.content = text
            onAccepted: dialog.submit()
        }
        Text {
            objectName: "contentError"
            textFormat: Text.PlainText
            visible: dialog.contentError.length > 0
            text: dialog.contentError
            font: Theme.bodySmall.font
            color: Theme.error
        }
        Item {
            width: Math.min(200, parent.width)
            height: targetField.height
            OutlinedTextField {
                id: targetField
                objectName: "targetField"
                width: parent.width
                label: L10n.ruleTarget
                text: form.target
                rightPadding: 40
                onTextEdited: form.target = text
            }
            CommonPopupBox {
                id: targetBox
                objectName: "targetMenu"
                anchors.right: parent.right
                anchors.rightMargin: Theme.tokens.spaceXs
                // Centred on the field's frame, below the room kept for its floating label.
                anchors.verticalCenter: targetField.verticalCenter
                anchors.verticalCenterOffset: targetField.topInset / 2
                items: dialog.targetNames.map(t => ({ label: t, action: () => { form.target = t } }))
                IconButton {
                    objectName: "targetMenuButton"
                    text: L10n.more
                    iconName: "arrow_drop_down"
                    iconSize: Theme.tokens.iconSizeMd
                    onClicked: targetBox.open()
                }
            }
        }
        Text {
            objectName: "targetError"
            textFormat: Text.PlainText
            visible: dialog.targetError.length > 0
            text: dialog.targetError
            font: Theme.bodySmall.font
            color: Theme.error
        }
        Row {
            objectName: "paramChips"
            visible: form.hasParams
            spacing: Theme.tokens.spaceMd
            Repeater {
                model: [
                    { name: "sourceIpChip", label: L10n.sourceIp, key: "src" },
                    { name: "noResolveChip", label: L10n.noResolve, key: "noResolve" }
                ]
                CommonCard {
                    id: chip
                    required property var modelData
                    objectName: modelData.name
                    type: "plain"
                    selected: modelData.key === "src" ? form.src : form.noResolve
                    width: chipText.implicitWidth + Theme.tokens.spaceXxl
                    height: 36
                    onClicked: {
                        if (modelData.key === "src")
                            form.src = !form.src
                        else
                            form.noResolve = !form.noResolve
                    }
                    Text {
                        id: chipText
                        textFormat: Text.PlainText
                        x: Theme.tokens.spaceLg
                        y: (36 - height) / 2
                        text: chip.modelData.label
                        font: Theme.bodyMedium.font
                        color: Theme.onSurface
                    }
                }
            }
        }
    }

    actions: [
        TextButton {
            objectName: "confirmButton"
            text: L10n.confirm
            onClicked: dialog.submit()
        }
    ]
}
