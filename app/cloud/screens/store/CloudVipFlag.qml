// The plan badge of the account card: a golden flag with "VIP" (never tinted).
import QtQuick
import Orvane.CloudKit

Rectangle {
    id: flag
    // Fixed texts: a badge, the same in every language.
    readonly property string badgeText: "VIP"
    objectName: "cloudVipFlag"
    width: 63
    height: 30
    radius: 6
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: CloudColors.vipGoldStart }
        GradientStop { position: 1; color: CloudColors.vipGoldEnd }
    }
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: flag.badgeText
        color: CloudColors.onVipGold
        font.pixelSize: CloudType.amount
        font.bold: true
        font.italic: true
    }
}
