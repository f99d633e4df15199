// The small icons of the cloud pages in one colour: a Material icon by its name, as large as its
// box.
import QtQuick
import Orvane.Controls

Icon {
    objectName: "CloudIcon"
    implicitWidth: 24
    implicitHeight: 24
    size: Math.min(width, height)
}
