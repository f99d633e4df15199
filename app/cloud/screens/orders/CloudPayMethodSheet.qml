// The payment-method sheet of an order: one chip per method (the chosen one selected, a tap
// chooses at once) and "去支付", which closes the sheet with true.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.Widgets
import Orvane.CloudKit
import Orvane.CloudOrders
import Orvane.L10n

Item {
    id: sheet
    // Fixed texts: the product's own Chinese texts, shown as they are in every language.
    readonly property string titleText: FixedTexts.payMethodTitle
    readonly property string payText: FixedTexts.payGo
    objectName: "cloudPayMethodSheet"

    property string sheetType: "bottomSheet"
    property CloudOrderListViewModel orders: null

    implicitWidth: 360
    implicitHeight: body.implicitHeight + 48

    Column {
        id: body
        x: 24
        y: 24
        width: sheet.width - 48
        spacing: Theme.tokens.spaceXl

        Text {
            objectName: "cloudPayMethodTitle"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            textFormat: Text.PlainText
            text: sheet.titleText
            color: Theme.onSurface
            font.family: Theme.titleMedium.family
            font.pixelSize: Theme.titleMedium.pixelSize
            font.weight: Font.DemiBold
        }
        Flow {
            width: parent.width
            spacing: Theme.tokens.spaceMd
            // qmllint disable unqualified
            Repeater {
                model: sheet.orders ? sheet.orders.methods : []
                Rectangle {
                    id: chip
                    required property var modelData
                    readonly property bool selected: sheet.orders !== null && modelData.id === sheet.orders.chosenMethodId
                    objectName: "cloudPayMethodChip"
                    width: chipLabel.implicitWidth + 32
                    height: 34
                    radius: Theme.tokens.radiusSm
                    color: selected ? Theme.withAlpha(Theme.primary, 0.16) : "transparent"
                    border.width: 1
                    border.color: selected ? Theme.primary : Theme.outlineVariant
                    Text {
                        id: chipLabel
                        objectName: "label"
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: chip.modelData.name
                        color: chip.selected ? Theme.primary : Theme.onSurface
                        font: Theme.labelLarge.font
                    }
                    PressArea {
                        anchors.fill: parent
                        radius: chip.radius
                        text: chip.modelData.name
                        Accessible.role: Accessible.RadioButton
                        Accessible.checkable: true
                        Accessible.checked: chip.selected
                        onClicked: sheet.orders.chosenMethodId = chip.modelData.id
                    }
                }
            }
        }
        FilledButton {
            objectName: "cloudPayMethodGo"
            width: parent.width
            height: 44
            text: sheet.payText
            onClicked: sheet.BaseNavigator.pop(true)
        }
    }
}
