// The empty state: an illustration and a bold label, slightly above the centre.
import QtQuick
import Orvane.Widgets
import Orvane.Theme

Item {
    id: status
    objectName: "NullStatus"
    property string label: ""
    property string illustration: "data"

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        // Alignment (0, -0.25): a quarter of the free height above the centre.
        y: (parent.height - height) / 2 * 0.75
        spacing: Theme.tokens.spaceXl
        EmptyIllustration {
            anchors.horizontalCenter: parent.horizontalCenter
            kind: status.illustration
        }
        Text {
            objectName: "label"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: status.label
            font.family: Theme.titleMedium.font.family
            font.pixelSize: Theme.titleMedium.pixelSize
            font.weight: Font.Bold
            color: Theme.withAlpha(Theme.onSurface, 204 / 255)
        }
    }
}
