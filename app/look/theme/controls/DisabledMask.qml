// While disabled, the content is shown as a lightened greyscale picture (made on the CPU, since
// the software renderer has no shader effects) and takes no input. The content stays alive
// underneath, so switching the mask off and on keeps its state.
import QtQuick
import Orvane.Controls

Item {
    id: mask
    objectName: "DisabledMask"

    default property alias content: box.content
    property bool disabled: false

    implicitWidth: box.implicitWidth
    implicitHeight: box.implicitHeight

    ActivateBox {
        id: box
        anchors.fill: parent
        active: !mask.disabled
    }

    GreyscaleSnapshot {
        id: snapshot
        objectName: "greyscale"
        anchors.fill: parent
        z: 2
        source: box
        visible: mask.disabled && ready
    }

    function refresh() {
        if (mask.disabled)
            snapshot.capture()
    }
    onDisabledChanged: refresh()
    onWidthChanged: refresh()
    onHeightChanged: refresh()
    // The first picture once the content has been laid out and shown.
    Timer {
        interval: 0
        running: mask.disabled
        onTriggered: mask.refresh()
    }
}
