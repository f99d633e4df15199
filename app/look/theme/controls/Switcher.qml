// Animates from the previous child to a new one whenever `key` changes: the outgoing child plays
// its transition backwards while the incoming one plays it forwards, both stacked. `kind` picks
// the transition (FadeThroughBox, FadeScaleBox and FadeRotationScaleBox set it).
import QtQuick
import Orvane.Controls

Item {
    id: switcher

    property var key
    property Component sourceComponent
    property int duration: 300
    // "fadeThrough", "fadeScale" or "fadeRotationScale"
    property string kind: "fadeThrough"
    property int alignment: Qt.AlignCenter
    readonly property Item currentItem: d.current ? d.current.content : null

    implicitWidth: d.current ? d.current.implicitWidth : 0
    implicitHeight: d.current ? d.current.implicitHeight : 0

    QtObject {
        id: d
        property var current: null
        property bool ready: false

        function place(slot) {
            const h = switcher.alignment & (Qt.AlignLeft | Qt.AlignRight | Qt.AlignHCenter)
            const v = switcher.alignment & (Qt.AlignTop | Qt.AlignBottom | Qt.AlignVCenter)
            slot.x = Qt.binding(() => h === Qt.AlignLeft ? 0 : h === Qt.AlignRight ? switcher.width - slot.width
                                                                                     : (switcher.width - slot.width) / 2)
            slot.y = Qt.binding(() => v === Qt.AlignTop ? 0 : v === Qt.AlignBottom ? switcher.height - slot.height
                                                                                    : (switcher.height - slot.height) / 2)
        }

        function swap(animate) {
            const old = current
            current = slotComponent.createObject(switcher, { progress: animate ? 0 : 1, host: switcher })
            place(current)
            if (animate)
                current.enter()
            if (old)
                old.leave(animate)
        }
    }

    Component {
        id: slotComponent
        Item {
            id: slot
            property real progress: 0
            property bool leaving: false
            property var host: null
            property var content: loader.item
            // The curve of this direction of the switch.
            readonly property real eased: {
                if (slot.host.kind === "fadeScale")
                    return slot.leaving ? Motion.easeOutBack(slot.progress) : Motion.easeInBack(slot.progress)
                if (slot.host.kind === "fadeRotationScale")
                    return slot.leaving ? Motion.easeInBack(slot.progress) : Motion.easeOutBack(slot.progress)
                return slot.progress
            }
            implicitWidth: loader.implicitWidth
            implicitHeight: loader.implicitHeight
            width: loader.implicitWidth
            height: loader.implicitHeight
            z: slot.leaving ? 0 : 1

            opacity: slot.host.kind === "fadeThrough"
                     ? (slot.leaving ? Motion.interval(slot.progress, 0.65, 1.0) : Motion.interval(slot.progress, 0.35, 1.0))
                     : slot.host.kind === "fadeScale" ? Math.max(0, Math.min(1, slot.eased))
                     : 0.6 + 0.4 * Math.max(0, Math.min(1, slot.eased))
            scale: slot.host.kind === "fadeThrough"
                   ? (slot.leaving ? 1 : 0.92 + 0.08 * Motion.decelerate(Motion.interval(slot.progress, 0.35, 1.0)))
                   : slot.host.kind === "fadeScale" ? 0.4 + 0.6 * slot.eased
                   : slot.eased
            rotation: slot.host.kind === "fadeRotationScale" ? 360 * (0.8 + 0.2 * slot.eased) : 0

            function enter() { enterAnimation.start() }
            function leave(animate) {
                slot.leaving = true
                if (animate)
                    leaveAnimation.start()
                else
                    slot.destroy()
            }

            NumberAnimation {
                id: enterAnimation
                target: slot
                property: "progress"
                to: 1
                duration: slot.host.duration
            }
            SequentialAnimation {
                id: leaveAnimation
                NumberAnimation { target: slot; property: "progress"; to: 0; duration: slot.host.duration }
                ScriptAction { script: slot.destroy() }
            }

            Loader {
                id: loader
                sourceComponent: slot.host.sourceComponent
            }
        }
    }

    onKeyChanged: if (d.ready) d.swap(true)
    Component.onCompleted: {
        d.ready = true
        d.swap(false)
    }
}
