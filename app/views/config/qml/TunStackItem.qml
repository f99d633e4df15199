// The TUN stack of the network settings, showing the stored stack (also in the dashboard's TUN
// sheet).
import QtQuick
import Orvane.L10n
import Orvane.Config

SettingRow {
    objectName: "TunStackItem"
    section: "patchClashConfig"
    path: "/tun/stack"
    title: L10n.stackMode
    subtitle: String(stored)
    delegateKind: "options"
    options: ["gvisor", "system", "mixed"]
}
