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
    width: keyText.implicitWidth + 24
    height: keyText.implicitHeight + 24
    Text {
        id: keyText
        objectName: "keyLabel"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        textFormat: Text.PlainText
        x: 12
        y: 12
        text: box.label
        font.family: Theme.bodyLarge.font.family
        font.pixelSize: 16
        color: Theme.onSurface
    }
}
