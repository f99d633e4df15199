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
    property OutboundModeModel model
    title: L10n.outboundMode
    implicitWidth: 360

    Column {
        x: 16
        width: sheet.width - 32
        topPadding: 12
        bottomPadding: 16
        spacing: 8
        Repeater {
            model: sheet.model ? sheet.model.modes : []
            delegate: Rectangle {
                id: option
                objectName: "ModeOption_" + modelData
                required property string modelData
                readonly property bool selected: modelData === sheet.mode
                width: parent.width
                height: Math.max(64, texts.implicitHeight + 24)
                radius: 12
                color: selected ? Theme.withAlpha(Theme.primaryContainer, 0.45)
                                : Theme.withAlpha(Theme.surfaceContainerHighest, 0.35)
                border.width: 1
                border.color: selected ? Theme.withAlpha(Theme.primary, 0.55) : Theme.withAlpha(Theme.outlineVariant, 0.45)
                Text {
                    id: optionIcon
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    text: sheet.model ? sheet.model.icon(option.modelData) : ""
                    font.pixelSize: 22
                    color: option.selected ? Theme.primary : Theme.onSurfaceVariant
                }
                Column {
                    id: texts
                    anchors.left: optionIcon.right
                    anchors.leftMargin: 12
                    anchors.right: check.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Text {
                        width: parent.width
                        text: L10n.text(option.modelData)
                        font.family: Theme.titleSmall.family
                        font.pixelSize: Theme.titleSmall.pixelSize
                        font.weight: Font.DemiBold
                        color: Theme.onSurface
                    }
                    Text {
                        width: parent.width
                        text: sheet.model ? L10n.text(sheet.model.descriptionKey(option.modelData)) : ""
                        wrapMode: Text.Wrap
                        lineHeight: 1.35
                        font: Theme.bodySmall.font
                        color: Theme.onSurfaceVariant
                    }
                }
                Text {
                    id: check
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    visible: option.selected
                    text: "\u2714"
                    font.pixelSize: 18
                    color: Theme.primary
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: option.BaseNavigator.pop(option.modelData)
                }
            }
        }
    }
}
