// Opacity 0 to 1 and scale 0.4 to 1 between children keyed by `key`, 300 ms, centre-right.
import QtQuick

Switcher {
    objectName: "FadeScaleBox"
    kind: "fadeScale"
    alignment: Qt.AlignRight | Qt.AlignVCenter
}
