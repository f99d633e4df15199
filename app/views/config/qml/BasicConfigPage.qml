// The basic configuration: the general kernel settings, one row per field, in their fixed order.
import QtQuick
import Orvane.Theme

import Orvane.L10n
import Orvane.Widgets
import Orvane.Config

BaseScaffold {
    id: pageRoot
    // Fixed texts: the product's own Chinese texts, shown as they are in every language.
    readonly property string coreUserAgentTitle: FixedTexts.coreUserAgentTitle
    // Fixed texts: technical names, the same in every language.
    readonly property string hostsTitle: "Hosts"
    readonly property string ipv6Title: "IPv6"
    objectName: "ConfigView"
    title: L10n.basicConfig

    // Integers only, white space around the digits ignored.
    function integerError(text) {
        const t = String(text).trim()
        if (t.length === 0)
            return L10n.emptyTip(L10n.interval)
        if (!/^[+-]?[0-9]+$/.test(t))
            return L10n.numberTip(L10n.interval)
        return ""
    }

    ControllerSecretViewModel { id: secret }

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

            SettingRow {
                id: uaRow
                objectName: "UaItem"
                section: "patchClashConfig"
                path: "/global-ua"
                leading: Component { ConfigGlyph { name: "computer" } }
                title: pageRoot.coreUserAgentTitle
                subtitle: stored === null || stored === undefined ? L10n.defaultText : String(stored)
                delegateKind: "options"
                // "" stands for "Default" (no value): a dismissed dialog hands back null instead.
                options: ["", "Mihomo", "ClashforWindows"]
                value: stored === null || stored === undefined ? "" : stored
                textOf: option => option === "" ? L10n.defaultText : option
                write: v => field.set(v === "" ? null : v)
            }
            SettingRow {
                objectName: "KeepAliveIntervalItem"
                section: "patchClashConfig"
                path: "/keep-alive-interval"
                leading: Component { ConfigGlyph { name: "timer" } }
                title: L10n.keepAliveIntervalDesc
                subtitle: String(stored) + " " + L10n.seconds
                delegateKind: "input"
                suffixText: L10n.seconds
                resetValue: "30"
                validator: text => pageRoot.integerError(text)
                write: v => field.set(parseInt(String(v).trim(), 10))
            }
            SettingRow {
                objectName: "PortItem"
                section: "patchClashConfig"
                path: "/mixed-port"
                leading: Component { ConfigGlyph { name: "adjust" } }
                title: L10n.port
                subtitle: String(stored)
                onTapped: pageRoot.BaseNavigator.openDialog(Routes.url("PortDialog"), {}, result => {})
            }
            ListSettingRow {
                objectName: "HostsItem"
                section: "patchClashConfig"
                path: "/hosts"
                map: true
                leading: Component { ConfigGlyph { name: "view_list" } }
                title: pageRoot.hostsTitle
                subtitle: L10n.hostsDesc
            }
            SettingRow {
                objectName: "Ipv6Item"
                section: "patchClashConfig"
                path: "/ipv6"
                leading: Component { ConfigGlyph { name: "water" } }
                title: pageRoot.ipv6Title
                subtitle: L10n.ipv6Desc
                delegateKind: "switch"
            }
            SettingRow {
                objectName: "AllowLanItem"
                section: "patchClashConfig"
                path: "/allow-lan"
                leading: Component { ConfigGlyph { name: "device_hub" } }
                title: L10n.allowLan
                subtitle: L10n.allowLanDesc
                delegateKind: "switch"
            }
            SettingRow {
                objectName: "UnifiedDelayItem"
                section: "patchClashConfig"
                path: "/unified-delay"
                leading: Component { ConfigGlyph { name: "compress" } }
                title: L10n.unifiedDelay
                subtitle: L10n.unifiedDelayDesc
                delegateKind: "switch"
            }
            SettingRow {
                objectName: "AppendSystemDNSItem"
                section: "networkSetting"
                path: "/appendSystemDns"
                leading: Component { ConfigGlyph { name: "dns" } }
                title: L10n.appendSystemDns
                subtitle: L10n.appendSystemDnsTip
                delegateKind: "switch"
            }
            SettingRow {
                objectName: "TcpConcurrentItem"
                section: "patchClashConfig"
                path: "/tcp-concurrent"
                leading: Component { ConfigGlyph { name: "double_arrow" } }
                title: L10n.tcpConcurrent
                subtitle: L10n.tcpConcurrentDesc
                delegateKind: "switch"
            }
            SettingRow {
                objectName: "GeodataLoaderItem"
                section: "patchClashConfig"
                path: "/geodata-loader"
                leading: Component { ConfigGlyph { name: "memory" } }
                title: L10n.geodataLoader
                subtitle: L10n.geodataLoaderDesc
                delegateKind: "switch"
                switchChecked: stored === "memconservative"
                write: v => field.set(v ? "memconservative" : "standard")
            }
            SettingRow {
                id: controllerRow
                objectName: "ExternalControllerItem"
                section: "patchClashConfig"
                path: "/external-controller"
                leading: Component { ConfigGlyph { name: "api" } }
                title: L10n.externalController
                subtitle: L10n.externalControllerDesc
                delegateKind: "switch"
                // Stored as the kernel's own text: the address when open, empty when closed.
                switchChecked: stored === "127.0.0.1:9090"
                write: v => field.set(v ? "127.0.0.1:9090" : "")
            }
            // The secret callers of the opened controller must present: hidden until asked for.
            ListItem {
                objectName: "ExternalControllerSecretRow"
                width: parent.width
                visible: controllerRow.switchChecked
                leftPadding: 56
                title: L10n.password
                // Tapping the row shows the secret, tapping again hides it.
                subtitle: secret.shown ? secret.text : "\u2022\u2022\u2022\u2022\u2022\u2022"
                onTapped: secret.toggle()
                onVisibleChanged: if (!visible) secret.hide()
            }
        }
    }
}
