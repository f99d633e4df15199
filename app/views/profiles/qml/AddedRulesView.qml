// The global added rules: add, edit, select, delete after a question, and reorder. Every change
// is stored at once; back with a selection only clears it.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n
import Orvane.Profiles

BaseScaffold {
    id: page
    objectName: "AddedRulesView"

    property string sheetType: ""
    readonly property alias model: rules

    title: L10n.addedRules

    function handleBack() { return rules.handleBack() }
    function addOrUpdate(rule) {
        page.BaseNavigator.openDialog(Routes.url("AddOrEditRuleDialog"), { rule: rule || null },
                                                result => { if (result) rules.put(result) })
    }

    GlobalRulesViewModel { id: rules }

    actions: [
        CommonMinIconButtonTheme {
            visible: rules.hasSelection
            IconButton {
                objectName: "deleteButton"
                text: L10n.delete_
                tonal: true
                iconName: "delete"
                onClicked: rules.deleteSelected()
            }
        },
        CommonMinFilledButtonTheme {
            Row {
                FilledButton {
                    objectName: "selectAllButton"
                    visible: rules.hasSelection
                    text: L10n.selectAll
                    onClicked: rules.selectAll()
                }
                TonalButton {
                    objectName: "addButton"
                    visible: !rules.hasSelection
                    text: L10n.add
                    onClicked: page.addOrUpdate(null)
                }
            }
        }
    ]

    NullStatus {
        anchors.fill: parent
        visible: rules.rules.length === 0
        label: L10n.nullTip(L10n.rule)
        illustration: "rule"
    }
    Flickable {
        anchors.fill: parent
        visible: rules.rules.length > 0
        contentHeight: ruleList.height + Theme.tokens.spaceXxxl
        boundsBehavior: Flickable.StopAtBounds
        interactive: ruleList.dragFrom < 0
        RuleList {
            id: ruleList
            x: Theme.tokens.spaceXl
            y: Theme.tokens.spaceXl
            width: parent.width - Theme.tokens.spaceXxxl
            model: rules
            onEditRequested: rule => page.addOrUpdate(rule)
        }
    }
}
