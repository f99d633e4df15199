// The TUN switch of the network settings (also in the dashboard's TUN sheet).
import QtQuick
import Orvane.L10n
import Orvane.Config

SettingRow {
    objectName: "TUNItem"
    section: "patchClashConfig"
    path: "/tun/enable"
    title: L10n.tun
    subtitle: L10n.tunDesc
    delegateKind: "switch"
}
