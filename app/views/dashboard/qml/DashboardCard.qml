// One card of the professional grid, by its stored name, with its column span.
import QtQuick
import Orvane.Widgets
import Orvane.Dashboard

Loader {
    id: cell
    required property string modelData
    objectName: "card_" + modelData
    MasonryGrid.crossAxisCellCount: Dashboard.columnSpan(modelData)

    function sourceFor(name) {
        switch (name) {
        case "networkSpeed": return "NetworkSpeed.qml"
        case "outboundModeV2": return "OutboundModeV2.qml"
        case "outboundMode": return "OutboundMode.qml"
        case "trafficUsage": return "TrafficUsage.qml"
        case "networkDetection": return "NetworkDetection.qml"
        case "tunButton": return "QuickOptionCard.qml"
        case "systemProxyButton": return "QuickOptionCard.qml"
        case "intranetIp": return "IntranetIP.qml"
        case "memoryInfo": return "MemoryInfo.qml"
        }
        return ""
    }
    Component.onCompleted: {
        const properties = cell.modelData === "systemProxyButton" ? { kind: "systemProxy" } : {}
        cell.setSource(cell.sourceFor(cell.modelData), properties)
    }
    onLoaded: {
        cell.item.width = Qt.binding(() => cell.width)
        cell.item.height = Qt.binding(() => cell.height)
    }
}
