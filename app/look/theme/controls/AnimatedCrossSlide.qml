// A cross-fade with a horizontal slide between two children: towards "showSecond" the first
// slides out to the left while the second slides in from the right; back in reverse. Created
// in "showSecond", it shows the second child at once.
import QtQuick
import Orvane.Controls

Item {
    id: root
    objectName: "AnimatedCrossSlide"

    property Component firstChild
    property Component secondChild
    // "showFirst" or "showSecond"
    property string crossState: "showFirst"
    property int duration: 300
    property real value: crossState === "showSecond" ? 1 : 0
    readonly property bool secondOnTop: crossState === "showSecond"
    readonly property Item upper: secondOnTop ? second : first

    clip: true
    implicitWidth: upper.implicitWidth
    implicitHeight: upper.implicitHeight
    height: implicitHeight

    Behavior on value {
        id: valueBehavior
        enabled: false
        NumberAnimation { duration: root.duration }
    }
    Behavior on implicitHeight {
        enabled: valueBehavior.enabled
        NumberAnimation { duration: root.duration }
    }
    Component.onCompleted: valueBehavior.enabled = true

    Loader {
        id: first
        objectName: "first"
        width: root.width
        sourceComponent: root.firstChild
        opacity: 1 - root.value
        x: -root.value * root.width
        z: root.secondOnTop ? 0 : 1
        enabled: !root.secondOnTop
    }
    Loader {
        id: second
        objectName: "second"
        width: root.width
        sourceComponent: root.secondChild
        opacity: Motion.easeOut(root.value)
        x: (1 - root.value) * root.width
        z: root.secondOnTop ? 1 : 0
        enabled: root.secondOnTop
    }
}
