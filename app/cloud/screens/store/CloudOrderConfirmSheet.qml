// The confirmation sheet of a new order: the amounts the server computed and the pay button,
// which closes the sheet with true.
import QtQuick
import Orvane.Theme
import Orvane.Controls
import Orvane.Widgets
import Orvane.L10n
import Orvane.CloudKit
import Orvane.CloudStore

Item {
    id: sheet
    objectName: "cloudOrderConfirmSheet"

    property string sheetType: "bottomSheet"
    property CloudGoodsDetailsViewModel details: null

    implicitWidth: 360
    implicitHeight: 300

    Item {
        id: header
        width: parent.width
        height: 52
        Text {
            objectName: "cloudOrderConfirmTitle"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: L10n.cloudOrderConfirmTitle
            color: Theme.onSurface
            font.family: Theme.titleMedium.family
            font.pixelSize: CloudType.title
            font.weight: Font.DemiBold
        }
        IconButton {
            objectName: "cloudOrderConfirmClose"
            text: L10n.close
            anchors.right: parent.right
            anchors.rightMargin: Theme.tokens.spaceMd
            anchors.verticalCenter: parent.verticalCenter
            iconName: "close"
            onClicked: sheet.BaseNavigator.pop(false)
        }
    }

    Column {
        anchors.top: header.bottom
        x: 24
        width: parent.width - 48
        spacing: Theme.tokens.spaceMdLg
        Repeater {
            model: sheet.details ? sheet.details.confirmRows : []
            Item {
                id: confirmRow
                required property var modelData
                // Fixed text: the currency sign, the same in every language.
                readonly property string currencySign: "￥"
                objectName: "cloudOrderConfirmRow"
                width: parent.width
                height: 24
                Text {
                    objectName: "label"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    textFormat: Text.PlainText
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: confirmRow.modelData.label
                    color: Theme.onSurfaceVariant
                    font: Theme.bodyMedium.font
                }
                Text {
                    objectName: "amount"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    textFormat: Text.PlainText
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: confirmRow.currencySign + confirmRow.modelData.amount
                    color: Theme.onSurface
                    font.family: Theme.bodyMedium.family
                    font.pixelSize: CloudType.amount
                    font.bold: confirmRow.modelData.bold
                }
            }
        }
    }

    CloudGradientButton {
        objectName: "cloudPayNow"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 48
        height: 46
        text: L10n.cloudPayNow
        onClicked: sheet.BaseNavigator.pop(true)
    }
}
