// The "DNS" page of the advanced configuration, with the reset of the DNS settings.
import QtQuick
import Orvane.Controls
import Orvane.L10n
import Orvane.Widgets
import Orvane.Config

BaseScaffold {
    id: pageRoot
    // Fixed texts: technical names, the same in every language.
    readonly property string dnsTitle: "DNS"
    objectName: "DnsPage"
    title: pageRoot.dnsTitle

    DnsSettingsViewModel { id: dns }

    actions: [
        IconButton {
            objectName: "dnsResetButton"
            text: L10n.reset
            iconName: "replay"
            onClicked: pageRoot.BaseNavigator.openDialog(Routes.url("ConfirmDialog"), {
                title: L10n.reset, message: L10n.resetTip, confirmText: L10n.confirm, cancelText: L10n.cancel
            }, answer => { if (answer === true) dns.resetDns() })
        }
    ]

    DnsListView { anchors.fill: parent }
}
