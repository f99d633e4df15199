// The "Network" page of the advanced configuration.
import QtQuick
import Orvane.L10n
import Orvane.Widgets
import Orvane.Config

BaseScaffold {
    objectName: "NetworkPage"
    title: L10n.network
    NetworkListView { anchors.fill: parent }
}
