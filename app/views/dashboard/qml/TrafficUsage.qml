// The traffic card: the run's upload and download totals as a donut with a legend and figures.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.L10n
import Orvane.Dashboard

CommonCard {
    id: card
    objectName: "TrafficUsage"

    readonly property alias model: vm
    readonly property color upColor: Dashboard.darkenedPrimaryContainer(Theme.primaryContainer, Theme.dark)
    readonly property color downColor: Dashboard.darkenedSecondaryContainer(Theme.secondaryContainer, Theme.dark)
    interactive: false
    headerLabel: L10n.trafficUsage
    headerIcon: "data_saver_off"
    implicitHeight: Dashboard.widgetHeight(2)

    TrafficUsageViewModel { id: vm }
    TextMetrics { id: upWidth; font: Theme.bodySmall.font; text: L10n.upload }
    TextMetrics { id: downWidth; font: Theme.bodySmall.font; text: L10n.download }

    Item {
        id: body
        width: card.width
        height: card.height - Theme.tokens.spaceXl - Measure.titleSmallHeight
        readonly property real chartSize: Math.max(0, Math.min(height - figures.height - Theme.tokens.spaceXxl, width * 0.45))
        DonutChart {
            id: donut
            objectName: "trafficDonut"
            x: Theme.tokens.spaceXl
            y: Theme.tokens.spaceMdLg
            width: body.chartSize
            height: body.chartSize
            duration: 300
            segments: [ { value: vm.up + 1, color: card.upColor }, { value: vm.down + 1, color: card.downColor } ]
        }
        Column {
            objectName: "trafficLegend"
            anchors.left: donut.right
            anchors.leftMargin: Theme.tokens.spaceLg
            anchors.verticalCenter: donut.verticalCenter
            spacing: Theme.tokens.spaceXs
            visible: body.width - donut.width - 44 >= Math.max(upWidth.width, downWidth.width) + 24
            Row {
                spacing: Theme.tokens.spaceXs
                Rectangle { width: 20; height: 8; radius: 3; color: card.upColor; anchors.verticalCenter: parent.verticalCenter }
                Text { textFormat: Text.PlainText; text: L10n.upload; font: Theme.bodySmall.font; color: Theme.onSurfaceVariant }
            }
            Row {
                spacing: Theme.tokens.spaceXs
                Rectangle { width: 20; height: 8; radius: 3; color: card.downColor; anchors.verticalCenter: parent.verticalCenter }
                Text { textFormat: Text.PlainText; text: L10n.download; font: Theme.bodySmall.font; color: Theme.onSurfaceVariant }
            }
        }
        Column {
            id: figures
            x: Theme.tokens.spaceXl
            width: body.width - Theme.tokens.spaceXxxl
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Theme.tokens.spaceLg
            spacing: Theme.tokens.spaceMd
            TrafficFigure {
                objectName: "trafficUp"
                width: figures.width
                arrow: "arrow_upward"
                bytes: vm.up
                arrowColor: card.upColor
            }
            TrafficFigure {
                objectName: "trafficDown"
                width: figures.width
                arrow: "arrow_downward"
                bytes: vm.down
                arrowColor: card.downColor
            }
        }
    }
}
