// The plan store: the account card (masked e-mail with its eye toggle, expiry, current plan),
// the plans worth buying from the cache or the server, and the refresh button.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.Widgets
import Orvane.L10n
import Orvane.CloudKit
import Orvane.CloudOrders
import Orvane.CloudStore

Rectangle {
    id: page
    objectName: "CloudVipPage"
    color: Theme.surface

    CloudVipStoreViewModel {
        id: store
        objectName: "cloudVipStore"
        onNavigate: (name, properties) => page.BaseNavigator.push(Routes.url(name), properties)
    }
    // The first load, a moment after the page is up; until it starts the list area stays empty
    // rather than saying there is nothing to buy.
    property bool started: false
    Timer {
        interval: 100
        running: true
        onTriggered: {
            page.started = true
            store.load(false)
        }
    }

    CloudAppBar {
        id: bar
        width: parent.width
        title: L10n.cloudVipTitle
    }

    Column {
        id: head
        anchors.top: bar.bottom
        anchors.topMargin: Theme.tokens.spaceMd
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(page.width - 2 * Theme.tokens.spaceXl, 720)
        spacing: Theme.tokens.spaceMd

        Item {
            width: parent.width
            height: Math.max(sectionTitle.implicitHeight, refresh.implicitHeight)
            Text {
                id: sectionTitle
                objectName: "cloudPlanStoreTitle"
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.cloudPlanStoreTitle
                color: Theme.onSurface
                font.family: Theme.titleMedium.family
                font.pixelSize: CloudType.title
                font.weight: Font.DemiBold
            }
            TextButton {
                id: refresh
                objectName: "cloudVipRefresh"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                enabled: !store.loading
                text: store.loading ? L10n.loading : L10n.cloudCsTooltipRefresh
                onClicked: store.load(true)
                // The refresh icon while idle; a small spinner in its place while the plans load.
                contentItem: Row {
                    spacing: Theme.tokens.spaceSm
                    Item {
                        width: Theme.tokens.iconSizeSm * Theme.textScale
                        height: width
                        anchors.verticalCenter: parent.verticalCenter
                        Icon {
                            objectName: "cloudVipRefreshIcon"
                            anchors.centerIn: parent
                            visible: !store.loading
                            name: "refresh"
                            color: refresh.effectiveContent
                            size: parent.width
                        }
                        CircularProgress {
                            objectName: "cloudVipRefreshSpinner"
                            anchors.fill: parent
                            visible: store.loading
                            indeterminate: true
                            strokeWidth: 2
                        }
                    }
                    Text {
                        objectName: "cloudVipRefreshLabel"
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: refresh.text
                        color: refresh.effectiveContent
                        font: refresh.font
                    }
                }
            }
        }

        Rectangle {
            objectName: "cloudVipAccountCard"
            width: parent.width
            height: account.implicitHeight + 2 * Theme.tokens.spaceXl
            radius: Theme.tokens.commonCardRadius
            color: Theme.surface
            border.width: 1
            border.color: Theme.withAlpha(Theme.outlineVariant, 0.5)

            Column {
                id: account
                x: Theme.tokens.spaceXl
                y: Theme.tokens.spaceXl
                width: parent.width - 2 * Theme.tokens.spaceXl - flag.width - Theme.tokens.spaceLg
                spacing: Theme.tokens.spaceSm
                Row {
                    spacing: Theme.tokens.spaceMd
                    Text {
                        objectName: "cloudVipEmail"
                        textFormat: Text.PlainText
                        width: Math.min(implicitWidth, account.width - 30)
                        // 22 at the normal text size, taller with the text scale.
                        height: Math.max(22, implicitHeight)
                        verticalAlignment: Text.AlignVCenter
                        text: store.emailText
                        color: Theme.onSurface
                        font.family: Theme.titleMedium.family
                        font.pixelSize: Theme.titleMedium.pixelSize
                        elide: Text.ElideRight
                    }
                    CloudThemeAsset {
                        objectName: "cloudVipEmailToggle"
                        y: 1
                        width: 20
                        height: 20
                        assetPath: store.emailShown ? "icon_eye_closed.png" : "icon_eye_opened.png"
                        TapHandler {
                            onTapped: store.emailShown = !store.emailShown
                        }
                    }
                }
                Text {
                    objectName: "cloudVipExpiry"
                    textFormat: Text.PlainText
                    width: account.width
                    text: L10n.cloudMineExpiresAt + store.expiryText
                    color: Theme.onSurfaceVariant
                    font: Theme.bodyMedium.font
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "cloudVipPlanName"
                    textFormat: Text.PlainText
                    width: account.width
                    text: L10n.cloudCurrentPlanLabel + (store.planName.length > 0 ? store.planName : L10n.cloudPlanNotActivated)
                    color: Theme.onSurfaceVariant
                    font: Theme.bodyMedium.font
                    elide: Text.ElideRight
                }
            }
            CloudVipFlag {
                id: flag
                anchors.right: parent.right
                anchors.rightMargin: Theme.tokens.spaceXl
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    ListView {
        id: list
        objectName: "CloudFlowWidget"
        anchors.top: head.bottom
        anchors.topMargin: Theme.tokens.spaceLg
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: head.width
        bottomMargin: Theme.tokens.spaceXxl
        spacing: Theme.tokens.spaceMdLg
        clip: true
        visible: count > 0 || store.loading
        model: store.plans
        // qmllint disable unqualified
        delegate: CloudGoodsCard {
            required property var modelData
            required property int index
            width: list.width
            plan: modelData
            onTapped: store.openPlan(index)
        }
    }

    Text {
        objectName: "cloudNoPurchasablePlans"
        textFormat: Text.PlainText
        anchors.centerIn: list
        visible: page.started && list.count === 0 && !store.loading
        text: L10n.cloudNoPurchasablePlans
        color: Theme.onSurfaceVariant
        font: Theme.bodyMedium.font
    }

    CloudLoadingCard {
        anchors.centerIn: parent
        visible: store.loading
    }
}
