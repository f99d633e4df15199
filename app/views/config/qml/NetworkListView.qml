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
        SettingRow {
            objectName: "SystemProxyItem"
            section: "networkSetting"
            path: "/systemProxy"
            title: L10n.systemProxy
            subtitle: L10n.systemProxyDesc
            delegateKind: "switch"
        }
        ListSettingRow {
            objectName: "BypassDomainItem"
            section: "networkSetting"
            path: "/bypassDomain"
            title: L10n.bypassDomain
            subtitle: L10n.bypassDomainDesc
        }
        ListHeader { width: parent.width; title: L10n.options }
        SettingRow {
            objectName: "TUNItem"
            section: "patchClashConfig"
            path: "/tun/enable"
            title: L10n.tun
            subtitle: L10n.tunDesc
            delegateKind: "switch"
        }
        SettingRow {
            objectName: "TunStackItem"
            section: "patchClashConfig"
            path: "/tun/stack"
            title: L10n.stackMode
            subtitle: String(stored)
            delegateKind: "options"
            options: ["gvisor", "system", "mixed"]
        }
    }
}
