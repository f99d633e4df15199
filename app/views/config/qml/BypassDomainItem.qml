// The bypass list of the system proxy, edited on the list page (also in the dashboard's
// system-proxy sheet).
import QtQuick
import Orvane.L10n
import Orvane.Config

ListSettingRow {
    objectName: "BypassDomainItem"
    section: "networkSetting"
    path: "/bypassDomain"
    title: L10n.bypassDomain
    subtitle: L10n.bypassDomainDesc
}
