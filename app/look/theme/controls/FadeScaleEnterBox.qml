// A one-time entrance: over 300 ms (ease-in-out) the content fades in during the first 30 % and
// scales from 0.7 to 1 along the decelerate curve. It never plays again for the same box.
import QtQuick
import Orvane.Controls

Item {
    id: box
    objectName: "FadeScaleEnterBox"

    default property alias content: holder.data
    property real progress
    readonly property real eased: Motion.easeInOut(progress)

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
        opacity: Motion.interval(box.eased, 0.0, 0.3)
        scale: 0.7 + 0.3 * Motion.decelerate(box.eased)
    }

    NumberAnimation on progress {
        id: entrance
        from: 0
        to: 1
        duration: 300
    }
}
