// The intranet-address card: hidden until the user reveals it; a press shows or hides it.
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls
import Orvane.L10n
import Orvane.Dashboard

CommonCard {
    id: card
    objectName: "IntranetIP"

    readonly property alias model: vm
    headerLabel: L10n.intranetIP
    headerIcon: "devices"
    implicitHeight: Dashboard.widgetHeight(1)
    onClicked: vm.press()
    Accessible.description: vm.revealed && vm.known ? (vm.address.length > 0 ? vm.address : L10n.noNetwork) : ""

    IntranetIpViewModel { id: vm }

    Item {
        width: card.width
        height: card.height - Theme.tokens.spaceXl - Measure.titleSmallHeight
        Item {
            x: Theme.tokens.spaceXl
            width: parent.width - Theme.tokens.spaceXxxl
            height: Measure.bodyMediumHeight + Theme.tokens.spaceXxs
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Theme.tokens.spaceLg
            CommonCircleLoading {
                objectName: "intranetLoading"
                visible: vm.revealed && !vm.known
                width: Theme.tokens.iconSizeSm
                height: Theme.tokens.iconSizeSm
            }
            TooltipText {
                objectName: "intranetAddress"
                width: parent.width - Theme.tokens.spaceXxl
                visible: vm.revealed && vm.known
                text: vm.address.length > 0 ? vm.address : L10n.noNetwork
                font.family: Theme.bodyMedium.family
                font.pixelSize: Theme.bodyMedium.pixelSize
                font.weight: Font.Light
                color: Theme.onSurface
            }
            Icon {
                objectName: "intranetEye"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                // Crossed out while the address shows, open while hidden.
                property bool crossed: vm.revealed
                name: crossed ? "visibility_off" : "visibility"
                size: Theme.tokens.iconSizeSm * Theme.textScale
            }
        }
    }
}
