// One physical key as a filled card holding its label.
import QtQuick
import Orvane.Theme
import Orvane.Widgets

CommonCard {
    id: box
    objectName: "KeyboardKeyBox"
    property string label: ""
    type: "filled"
    interactive: false
    width: keyText.implicitWidth + Theme.tokens.spaceXxl
    height: keyText.implicitHeight + Theme.tokens.spaceXxl
    Text {
        id: keyText
        objectName: "keyLabel"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        textFormat: Text.PlainText
        x: Theme.tokens.spaceLg
        y: Theme.tokens.spaceLg
        text: box.label
        font.family: Theme.bodyLarge.font.family
        font.pixelSize: Theme.bodyLarge.pixelSize
        color: Theme.onSurface
    }
}
