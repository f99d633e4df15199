// The line card of the simple layout: the selected line of the profile's main group; a tap opens
// the proxies page.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n
import Orvane.Dashboard

CommonCard {
    id: card
    objectName: "LineSelectCard"

    readonly property alias model: vm
    headerLabel: L10n.proxies
    headerIcon: "route"
    implicitHeight: Dashboard.widgetHeight(1)

    LineSelectCardViewModel { id: vm }
    // The first attempt after the card's first frame.
    Timer {
        interval: 0
        running: true
        onTriggered: vm.start()
    }
    onClicked: vm.tap()

    Item {
        width: card.width
        height: card.height - Theme.tokens.spaceXl - Measure.titleSmallHeight
        Item {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: Theme.tokens.spaceXl
            anchors.rightMargin: Theme.tokens.spaceXl
            anchors.bottomMargin: 14
            height: Math.max(lineText.implicitHeight, 18)
            TooltipText {
                id: lineText
                objectName: "lineText"
                anchors.left: parent.left
                anchors.right: trailing.left
                anchors.rightMargin: Theme.tokens.spaceMd
                anchors.verticalCenter: parent.verticalCenter
                text: vm.text
                font.family: Theme.bodySmall.family
                font.pixelSize: Theme.bodySmall.pixelSize
                font.weight: Font.Light
                color: Theme.onSurface
            }
            Item {
                id: trailing
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: Theme.tokens.iconSizeMd
                height: Theme.tokens.iconSizeMd
                CircularProgress {
                    objectName: "lineLoading"
                    anchors.centerIn: parent
                    width: Theme.tokens.iconSizeSm
                    height: Theme.tokens.iconSizeSm
                    strokeWidth: 2.2
                    indeterminate: true
                    visible: vm.loading
                }
                Icon {
                    objectName: "lineChevron"
                    anchors.centerIn: parent
                    visible: !vm.loading
                    name: "chevron_right"
                    size: Theme.tokens.iconSizeMd
                    color: Theme.onSurfaceVariant
                }
            }
        }
    }
}
