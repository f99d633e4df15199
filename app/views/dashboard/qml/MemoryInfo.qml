// The memory card: the client's and the core's resident memory; a press asks the core to
// collect garbage.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.L10n
import Orvane.Dashboard

CommonCard {
    id: card
    objectName: "MemoryInfo"

    readonly property alias model: vm
    readonly property var shown: Dashboard.traffic(vm.bytes)
    headerLabel: L10n.memoryInfo
    headerIcon: "memory"
    implicitHeight: Dashboard.widgetHeight(1)
    onClicked: vm.press()

    MemoryInfoViewModel { id: vm }

    Item {
        width: card.width
        height: card.height - Theme.tokens.spaceXl - Measure.titleSmallHeight
        Row {
            x: Theme.tokens.spaceXl
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Theme.tokens.spaceLg
            spacing: Theme.tokens.spaceMd
            Text {
                objectName: "memoryValue"
                textFormat: Text.PlainText
                text: card.shown.value
                font: Theme.titleMedium.font
                color: Theme.onSurface
            }
            Text {
                textFormat: Text.PlainText
                anchors.baseline: parent.children[0].baseline
                text: card.shown.unit
                font: Theme.bodySmall.font
                color: Theme.onSurfaceVariant
            }
        }
    }
}
