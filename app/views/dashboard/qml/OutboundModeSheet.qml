// The mode sheet: the three modes explained; a tap closes the sheet with that mode.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.L10n
import Orvane.Dashboard

AdaptiveSheetScaffold {
    id: sheet
    objectName: "OutboundModeSheet"

    property string mode
    property OutboundModeViewModel model
    title: L10n.outboundMode
    titleFont: Qt.font({ family: Theme.titleMedium.font.family, pixelSize: Theme.titleMedium.font.pixelSize,
                         weight: Font.DemiBold })
    implicitWidth: Theme.tokens.sheetWidth

    Column {
        x: Theme.tokens.spaceXl
        width: sheet.width - Theme.tokens.spaceXxxl
        topPadding: Theme.tokens.spaceLg
        bottomPadding: Theme.tokens.spaceXl
        spacing: Theme.tokens.spaceMd
        ModeOption {
            width: parent.width
            mode: "rule"
            selected: sheet.mode === mode
            icon: sheet.model ? sheet.model.icon(mode) : ""
            descriptionKey: sheet.model ? sheet.model.descriptionKey(mode) : ""
            onPicked: sheet.BaseNavigator.pop(mode)
        }
        ModeOption {
            width: parent.width
            mode: "global"
            selected: sheet.mode === mode
            icon: sheet.model ? sheet.model.icon(mode) : ""
            descriptionKey: sheet.model ? sheet.model.descriptionKey(mode) : ""
            onPicked: sheet.BaseNavigator.pop(mode)
        }
        ModeOption {
            width: parent.width
            mode: "direct"
            selected: sheet.mode === mode
            icon: sheet.model ? sheet.model.icon(mode) : ""
            descriptionKey: sheet.model ? sheet.model.descriptionKey(mode) : ""
            onPicked: sheet.BaseNavigator.pop(mode)
        }
    }
}
