// The kernel's DNS settings: the override switch, the options and the fallback filter. Every row
// is always shown and editable; while the override is off the changes are only stored.
import QtQuick

import Orvane.L10n
import Orvane.Widgets
import Orvane.Config

Flickable {
    id: list
    // Fixed texts: technical names, the same in every language.
    readonly property string ipv6Title: "IPv6"
    readonly property string preferH3Title: "PreferH3"
    readonly property string geoipTitle: "Geoip"
    readonly property string geositeTitle: "Geosite"
    objectName: "DnsListView"
    contentWidth: width
    contentHeight: column.implicitHeight
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    function notEmpty(label) {
        return text => String(text).length === 0 ? L10n.emptyTip(label) : ""
    }

    DnsSettingsViewModel { id: dns }

    Column {
        id: column
        width: list.width

        ListItem {
            objectName: "OverrideItem"
            width: parent.width
            title: L10n.overrideDns
            subtitle: L10n.overrideDnsDesc
            delegateKind: "switch"
            switchChecked: dns.overrideOn
            onChanged: value => dns.setOverride(value === true)
        }

        ListHeader { objectName: "DnsOptions"; width: parent.width; title: L10n.options }
        SettingRow {
            objectName: "ListenItem"
            section: "patchClashConfig"; path: "/dns/listen"
            title: L10n.listen; subtitle: String(stored)
            delegateKind: "input"; validator: list.notEmpty(L10n.listen)
        }
        SettingRow {
            objectName: "UseHostsItem"
            section: "patchClashConfig"; path: "/dns/use-hosts"
            title: L10n.useHosts; delegateKind: "switch"
        }
        SettingRow {
            objectName: "UseSystemHostsItem"
            section: "patchClashConfig"; path: "/dns/use-system-hosts"
            title: L10n.useSystemHosts; delegateKind: "switch"
        }
        SettingRow {
            objectName: "IPv6Item"
            section: "patchClashConfig"; path: "/dns/ipv6"
            title: list.ipv6Title; delegateKind: "switch"
        }
        SettingRow {
            objectName: "RespectRulesItem"
            section: "patchClashConfig"; path: "/dns/respect-rules"
            title: L10n.respectRules; subtitle: L10n.respectRulesDesc; delegateKind: "switch"
        }
        SettingRow {
            objectName: "PreferH3Item"
            section: "patchClashConfig"; path: "/dns/prefer-h3"
            title: list.preferH3Title; subtitle: L10n.preferH3Desc; delegateKind: "switch"
        }
        SettingRow {
            objectName: "DnsModeItem"
            section: "patchClashConfig"; path: "/dns/enhanced-mode"
            title: L10n.dnsMode
            // Shown by the mode's name, stored in the kernel's own form.
            readonly property var names: ({ "normal": "normal", "fake-ip": "fakeIp", "redir-host": "redirHost", "hosts": "hosts" })
            subtitle: names[stored] !== undefined ? names[stored] : String(stored)
            delegateKind: "options"
            options: ["normal", "fake-ip", "redir-host", "hosts"]
            textOf: option => names[option]
        }
        SettingRow {
            objectName: "FakeIpRangeItem"
            section: "patchClashConfig"; path: "/dns/fake-ip-range"
            title: L10n.fakeipRange; subtitle: String(stored)
            delegateKind: "input"; validator: list.notEmpty(L10n.fakeipRange)
        }
        ListSettingRow {
            objectName: "FakeIpFilterItem"
            section: "patchClashConfig"; path: "/dns/fake-ip-filter"
            title: L10n.fakeipFilter
        }
        ListSettingRow {
            objectName: "DefaultNameserverItem"
            section: "patchClashConfig"; path: "/dns/default-nameserver"
            title: L10n.defaultNameserver; subtitle: L10n.defaultNameserverDesc
        }
        ListSettingRow {
            objectName: "NameserverPolicyItem"
            section: "patchClashConfig"; path: "/dns/nameserver-policy"
            map: true
            title: L10n.nameserverPolicy; subtitle: L10n.nameserverPolicyDesc
        }
        ListSettingRow {
            objectName: "NameserverItem"
            section: "patchClashConfig"; path: "/dns/nameserver"
            title: L10n.nameserver; subtitle: L10n.nameserverDesc
        }
        ListSettingRow {
            objectName: "FallbackItem"
            section: "patchClashConfig"; path: "/dns/fallback"
            title: L10n.fallback; subtitle: L10n.fallbackDesc
        }
        ListSettingRow {
            objectName: "ProxyServerNameserverItem"
            section: "patchClashConfig"; path: "/dns/proxy-server-nameserver"
            title: L10n.proxyNameserver; subtitle: L10n.proxyNameserverDesc
        }

        ListHeader { objectName: "FallbackFilterOptions"; width: parent.width; title: L10n.fallbackFilter }
        SettingRow {
            objectName: "GeoipItem"
            section: "patchClashConfig"; path: "/dns/fallback-filter/geoip"
            title: list.geoipTitle; delegateKind: "switch"
        }
        SettingRow {
            objectName: "GeoipCodeItem"
            section: "patchClashConfig"; path: "/dns/fallback-filter/geoip-code"
            title: L10n.geoipCode; subtitle: String(stored)
            delegateKind: "input"; validator: list.notEmpty(L10n.geoipCode)
        }
        ListSettingRow {
            objectName: "GeositeItem"
            section: "patchClashConfig"; path: "/dns/fallback-filter/geosite"
            title: list.geositeTitle
        }
        ListSettingRow {
            objectName: "IpcidrItem"
            section: "patchClashConfig"; path: "/dns/fallback-filter/ipcidr"
            title: L10n.ipcidr
        }
        ListSettingRow {
            objectName: "DomainItem"
            section: "patchClashConfig"; path: "/dns/fallback-filter/domain"
            title: L10n.domain
        }
    }
}
