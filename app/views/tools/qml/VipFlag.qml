// The account header's plan badge (63 by 30), drawn in the theme's colours.
import QtQuick
import Orvane.Theme

Rectangle {
    id: flag
    // Fixed texts: a badge, the same in every language.
    readonly property string badgeText: "VIP"
    implicitWidth: 63
    implicitHeight: 30
    width: 63
    height: 30
    radius: 15
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: Theme.tertiary }
        GradientStop { position: 1; color: Theme.primary }
    }
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: flag.badgeText
        font.family: Theme.labelLarge.font.family
        font.pixelSize: Theme.labelLarge.pixelSize
        font.weight: 800
        color: Theme.onPrimary
    }
}
