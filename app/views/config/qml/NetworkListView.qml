// The network settings: the system proxy with its bypass list, then TUN and its stack. The same
// rows serve the dashboard's quick-option sheets.
import QtQuick

import Orvane.L10n
import Orvane.Widgets
import Orvane.Config

Flickable {
    id: list
    objectName: "NetworkListView"
    contentWidth: width
    contentHeight: column.implicitHeight
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Column {
        id: column
        width: list.width

        ListHeader { width: parent.width; title: L10n.system; isFirst: true }
        SystemProxyItem {}
        BypassDomainItem {}
        ListHeader { width: parent.width; title: L10n.options }
        TUNItem {}
        TunStackItem {}
    }
}
