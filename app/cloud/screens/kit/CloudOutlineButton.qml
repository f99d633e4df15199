// The secondary button of the cloud pages: the size of the gradient button, a 1 px inputBorder
// outline with semicircular ends and its label in the accent colour.
import QtQuick
import QtQuick.Templates as T
import Orvane.Theme
import Orvane.CloudKit

T.Button {
    id: control
    // A screen reader's press does what a click does (the template's own press action did nothing).
    Accessible.onPressAction: if (control.enabled) control.clicked()

    implicitWidth: 200
    implicitHeight: 50

    contentItem: Text {
        objectName: "label"
        textFormat: Text.PlainText
        text: control.text
        color: CloudColors.accent
        font.family: Theme.labelLarge.family
        font.pixelSize: 15
        font.weight: Font.Medium
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        objectName: "background"
        radius: height / 2
        color: control.down ? Theme.withAlpha(CloudColors.accent, 0.08) : "transparent"
        border.width: 1
        border.color: CloudColors.inputBorder
    }
}
