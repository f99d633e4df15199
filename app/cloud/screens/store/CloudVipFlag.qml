// The plan badge of the account card: a golden flag with "VIP" (never tinted).
import QtQuick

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
        GradientStop { position: 0; color: "#F6D38B" }
        GradientStop { position: 1; color: "#E0A94A" }
    }
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: flag.badgeText
        color: "#5A3A05"
        font.pixelSize: 15
        font.bold: true
        font.italic: true
    }
}
