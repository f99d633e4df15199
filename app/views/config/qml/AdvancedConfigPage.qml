// The advanced configuration: network, DNS, the global added rules and the override scripts.
import QtQuick

import Orvane.L10n
import Orvane.Widgets
import Orvane.Config

BaseScaffold {
    id: pageRoot
    // Fixed texts: technical names, the same in every language.
    readonly property string dnsTitle: "DNS"
    objectName: "AdvancedConfigView"
    title: L10n.advancedConfig


    Flickable {
        id: list
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            width: list.width

            ListItem {
                objectName: "networkEntry"
                width: parent.width
                leading: Component { ConfigGlyph { name: "vpn_key" } }
                title: L10n.network
                subtitle: L10n.networkDesc
                delegateKind: "open"
                page: Routes.url("NetworkPage")
            }
            ListItem {
                objectName: "dnsEntry"
                width: parent.width
                leading: Component { ConfigGlyph { name: "dns" } }
                title: pageRoot.dnsTitle
                subtitle: L10n.dnsDesc
                delegateKind: "open"
                page: Routes.url("DnsPage")
            }
            ListItem {
                objectName: "addedRulesEntry"
                width: parent.width
                leading: Component { ConfigGlyph { name: "library_books" } }
                title: L10n.addedRules
                subtitle: L10n.controlGlobalAddedRules
                delegateKind: "open"
                page: Routes.url("AddedRulesView")
                pageProperties: ({ title: L10n.addedRules })
            }
            ListItem {
                objectName: "scriptsEntry"
                width: parent.width
                leading: Component { ConfigGlyph { name: "rocket" } }
                title: L10n.script
                subtitle: L10n.overrideScript
                delegateKind: "open"
                page: Routes.url("ScriptsView")
                pageProperties: ({ title: L10n.script })
            }
        }
    }
}
