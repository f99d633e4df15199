// The mode card of the professional grid: the three modes as radio rows.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.L10n
import Orvane.Dashboard

CommonCard {
    id: card
    objectName: "OutboundMode"

    readonly property alias model: vm
    headerLabel: L10n.outboundMode
    headerIcon: "call_split"
    // Two grid rows leave room for a long title (a large text scale on a narrow window) to wrap.
    headerLines: 2
    interactive: false
    implicitHeight: Dashboard.widgetHeight(2)

    OutboundModeViewModel { id: vm }

    Column {
        id: rows
        width: card.width
        topPadding: Theme.tokens.spaceXs
        readonly property real available: card.height - card.headerHeight - Theme.tokens.spaceMd
        readonly property real rowHeight: Math.min(available / 3, Measure.bodyMediumHeight + Theme.tokens.spaceXl)
        ModeRow { width: rows.width; height: rows.rowHeight; mode: "rule"; checked: vm.mode === mode; onChosen: vm.choose(mode) }
        ModeRow { width: rows.width; height: rows.rowHeight; mode: "global"; checked: vm.mode === mode; onChosen: vm.choose(mode) }
        ModeRow { width: rows.width; height: rows.rowHeight; mode: "direct"; checked: vm.mode === mode; onChosen: vm.choose(mode) }
    }
}
