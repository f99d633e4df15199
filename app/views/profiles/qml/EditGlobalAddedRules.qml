pragma ComponentBehavior: Bound
// Which global rules one profile takes: a switch per rule.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.L10n
import Orvane.Profiles

BaseScaffold {
    id: page
    objectName: "EditGlobalAddedRules"

    property string profileId
    property string sheetType: ""

    title: L10n.editGlobalRules

    OverrideViewModel {
        id: override
        profileId: page.profileId
    }

    NullStatus {
        anchors.fill: parent
        visible: override.globalRules.length === 0
        label: L10n.nullTip(L10n.rule)
        illustration: "rule"
    }
    Flickable {
        anchors.fill: parent
        visible: override.globalRules.length > 0
        contentHeight: list.height + Theme.tokens.spaceXxxl
        Column {
            id: list
            x: Theme.tokens.spaceXl
            y: Theme.tokens.spaceXl
            width: parent.width - Theme.tokens.spaceXxxl
            spacing: Theme.tokens.spaceMd
            Repeater {
                model: override.globalRules
                RuleStatusItem {
                    required property var modelData
                    width: list.width
                    rule: modelData
                    value: modelData.enabled
                    onSwitched: v => override.setGlobalRuleEnabled(modelData.id, v)
                }
            }
        }
    }
}
