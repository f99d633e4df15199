// Scale 0 to 1, opacity 0.6 to 1 and a turn from 0.8 to 1 between children keyed by `key`.
import QtQuick

Switcher {
    objectName: "FadeRotationScaleBox"
    kind: "fadeRotationScale"
    alignment: Qt.AlignCenter
}
