// Material fade-through between children keyed by `key` (the old one fades out, then the new
// one fades and scales in), 300 ms, aligned centre-left.
import QtQuick

Switcher {
    objectName: "FadeThroughBox"
    kind: "fadeThrough"
    alignment: Qt.AlignLeft | Qt.AlignVCenter
}
