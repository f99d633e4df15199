// The account's orders: the loading card until the first load ends, the empty view, or the
// cards; a waiting order is paid (method sheet, payment window) or cancelled from its card.
import QtQuick
import Orvane.Theme
import Orvane.Widgets
import Orvane.CloudKit
import Orvane.CloudOrders
import Orvane.L10n

Rectangle {
    id: page
    // Fixed texts: the product's own Chinese texts, shown as they are in every language.
    readonly property string titleText: FixedTexts.ordersTitle
    readonly property string emptyText: FixedTexts.ordersEmpty
    objectName: "CloudOrderPage"

    // Pages pushed from the tools page carry a title; this page keeps its own.
    property string title: ""

    color: Theme.surface

    function openMethodSheet(tradeNo) {
        page.BaseNavigator.openSheet(methodSheet, { orders: orders }, function(go) {
            if (go === true)
                orders.checkout(tradeNo)
        }, { scrollControlled: false })
    }

    CloudOrderListViewModel {
        id: orders
        objectName: "cloudOrderList"
        onMethodSheetRequested: tradeNo => page.openMethodSheet(tradeNo)
        onNavigate: (name, properties) => page.BaseNavigator.push(Routes.url(name), properties)
    }
    // The loads start once the first frame is up.
    Timer {
        interval: 0
        running: true
        onTriggered: orders.opened()
    }

    Component {
        id: methodSheet
        CloudPayMethodSheet {}
    }

    CloudAppBar {
        id: bar
        width: parent.width
        title: page.titleText
    }

    ListView {
        id: list
        objectName: "cloudOrderListView"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 32, 720)
        topMargin: Theme.tokens.spaceLg
        bottomMargin: Theme.tokens.spaceXxl
        spacing: Theme.tokens.spaceMdLg
        clip: true
        visible: !orders.loading && count > 0
        model: orders.cards
        // qmllint disable unqualified
        delegate: CloudOrderCardView {
            required property var modelData
            width: list.width
            order: modelData
            busy: orders.busy
            onCancelRequested: tradeNo => orders.cancel(tradeNo)
            onPayRequested: tradeNo => orders.pay(tradeNo)
        }
    }

    Column {
        objectName: "cloudOrderEmpty"
        anchors.centerIn: parent
        spacing: Theme.tokens.spaceLg
        visible: !orders.loading && list.count === 0
        CloudReceiptIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 42
            height: 42
            color: Theme.onSurfaceVariant
        }
        Text {
            textFormat: Text.PlainText
            text: page.emptyText
            color: Theme.onSurfaceVariant
            font: Theme.bodyMedium.font
        }
    }

    CloudLoadingCard {
        anchors.centerIn: parent
        visible: orders.loading
    }
}
