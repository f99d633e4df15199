// The public-address card: the country flag and the address, a spinner while checking, or
// "timeout".
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n
import Orvane.Dashboard

CommonCard {
    id: card
    // Fixed texts: technical names, the same in every language.
    readonly property string timeoutText: "timeout"
    objectName: "NetworkDetection"

    readonly property alias model: vm
    interactive: false
    accessibleName: L10n.networkDetection
    implicitHeight: Dashboard.widgetHeight(1)

    NetworkDetectionViewModel { id: vm }

    Column {
        x: Theme.tokens.spaceXl
        width: card.width - Theme.tokens.spaceXxxl
        y: (card.height - height) / 2
        spacing: Theme.tokens.spaceSm
        Row {
            width: parent.width
            spacing: Theme.tokens.spaceMd
            Icon {
                id: noFlag
                visible: !vm.hasInfo
                anchors.verticalCenter: parent.verticalCenter
                name: "network_check"
            }
            Text {
                id: flag
                objectName: "detectionFlag"
                textFormat: Text.PlainText
                visible: vm.hasInfo
                text: vm.flag
                font.family: "Twemoji"
                font.pixelSize: Theme.titleMedium.pixelSize
                font.weight: Font.Light
                color: Theme.onSurfaceVariant
            }
            TooltipText {
                width: parent.width - (vm.hasInfo ? flag.width : noFlag.width) - Theme.tokens.spaceMd
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.networkDetection
                font: Theme.titleSmall.font
                color: Theme.onSurfaceVariant
                // The card is as tall as a title of two lines and the address: a long title (a large
                // text scale on a narrow window) wraps instead of being cut.
                maximumLineCount: 2
                wrapMode: Text.Wrap
            }
        }
        Item {
            width: parent.width
            height: Measure.bodyMediumHeight + Theme.tokens.spaceXxs
            TooltipText {
                objectName: "detectionIp"
                width: parent.width
                visible: vm.hasInfo
                text: vm.ip
                font.family: Theme.bodyMedium.family
                font.pixelSize: Theme.bodyMedium.pixelSize
                font.weight: Font.Light
                color: Theme.onSurface
            }
            CommonCircleLoading {
                objectName: "detectionLoading"
                visible: !vm.hasInfo && vm.loading
                width: Theme.tokens.iconSizeSm
                height: Theme.tokens.iconSizeSm
            }
            Text {
                objectName: "detectionTimeout"
                textFormat: Text.PlainText
                visible: !vm.hasInfo && !vm.loading
                text: card.timeoutText
                font: Theme.bodyMedium.font
                color: Theme.tokens.failureText
            }
        }
    }
}
