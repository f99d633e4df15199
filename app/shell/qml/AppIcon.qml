// The application's badge at the top of the side bar.
import QtQuick
import Orvane.Theme

Rectangle {
    id: icon
    // Fixed texts: the product's mark, the same in every language.
    readonly property string brandMark: "OV"
    objectName: "AppIcon"
    implicitWidth: Theme.tokens.controlHeightSmall
    implicitHeight: Theme.tokens.controlHeightSmall
    radius: 10
    color: Theme.primaryContainer
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: icon.brandMark
        color: Theme.onPrimaryContainer
        font.pixelSize: Theme.titleMedium.pixelSize
        font.weight: Font.Bold
    }
}
