// The system-proxy switch of the network settings (also in the dashboard's system-proxy sheet).
import QtQuick
import Orvane.L10n
import Orvane.Config

SettingRow {
    objectName: "SystemProxyItem"
    section: "networkSetting"
    path: "/systemProxy"
    title: L10n.systemProxy
    subtitle: L10n.systemProxyDesc
    delegateKind: "switch"
}
