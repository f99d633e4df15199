// A receipt drawn in lines (the empty order list's picture).
import QtQuick
import Orvane.Theme

Item {
    id: icon
    property color color: Theme.outline
    implicitWidth: 42
    implicitHeight: 42

    Rectangle {
        x: icon.width * 0.2
        y: icon.height * 0.1
        width: icon.width * 0.6
        height: icon.height * 0.8
        radius: 3
        color: "transparent"
        border.width: 2
        border.color: icon.color
        Column {
            anchors.centerIn: parent
            spacing: icon.height * 0.1
            // qmllint disable unqualified
            Repeater {
                model: 3
                Rectangle {
                    required property int index
                    width: icon.width * (index === 2 ? 0.22 : 0.36)
                    height: 2
                    color: icon.color
                }
            }
        }
    }
}
