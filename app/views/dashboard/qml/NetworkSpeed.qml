// The speed card: compact (two figures, simple layout) or with the chart (professional grid).
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.L10n
import Orvane.Dashboard
import Orvane.Controls

CommonCard {
    id: card
    objectName: "NetworkSpeed"

    property bool compact: false
    readonly property alias model: vm
    interactive: false
    headerLabel: compact ? "" : L10n.networkSpeed
    accessibleName: L10n.networkSpeed
    headerIcon: compact ? "" : "speed"
    implicitHeight: Dashboard.widgetHeight(compact ? 1 : 2)

    NetworkSpeedViewModel { id: vm }

    // Compact: a title line and the two figures.
    Column {
        visible: card.compact
        x: Theme.tokens.spaceXl
        width: card.width - Theme.tokens.spaceXxxl
        y: (card.height - height) / 2
        spacing: Theme.tokens.spaceSm
        Row {
            spacing: Theme.tokens.spaceSm
            Icon { name: "speed"; size: Theme.tokens.iconSizeSm * Theme.textScale; anchors.verticalCenter: parent.verticalCenter }
            Text {
                textFormat: Text.PlainText
                text: L10n.networkSpeed
                font: Theme.bodySmall.font
                color: Theme.onSurfaceVariant
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Row {
            width: parent.width
            spacing: Theme.tokens.spaceMd
            Text {
                objectName: "speedUp"
                textFormat: Text.PlainText
                width: (parent.width - Theme.tokens.spaceMd) / 2
                text: vm.upText
                elide: Text.ElideRight
                font.family: Theme.bodySmall.family
                font.pixelSize: Theme.bodySmall.pixelSize
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            Text {
                objectName: "speedDown"
                textFormat: Text.PlainText
                width: (parent.width - Theme.tokens.spaceMd) / 2
                text: vm.downText
                elide: Text.ElideRight
                font.family: Theme.bodySmall.family
                font.pixelSize: Theme.bodySmall.pixelSize
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
        }
    }
    // Chart form: the speed text at the right of the header, the chart under it.
    Item {
        visible: !card.compact
        width: card.width
        height: card.compact ? 0 : card.height - Theme.tokens.spaceXl - Measure.titleSmallHeight
        Text {
            objectName: "speedText"
            textFormat: Text.PlainText
            anchors.right: parent.right
            anchors.rightMargin: Theme.tokens.spaceXl
            y: -Measure.titleSmallHeight + (Measure.titleSmallHeight - height) / 2
            text: vm.speedText
            font: Theme.bodySmall.font
            color: Theme.onSurfaceVariant
            opacity: 0.8
        }
        LineChart {
            objectName: "speedChart"
            x: 0
            y: Theme.tokens.spaceMd
            width: parent.width
            height: parent.height - Theme.tokens.spaceMd
            color: Theme.primary
            duration: 0
            points: vm.points
            // It reaches the card's bottom edge: its fill keeps inside the card's rounded corners.
            bottomCornerRadius: card.radius
        }
    }
}
