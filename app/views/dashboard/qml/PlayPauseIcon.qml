// The play symbol turning into the pause symbol as `progress` goes from 0 to 1: the triangle's
// two halves move and square off into the two bars.
import QtQuick
import QtQuick.Shapes
import Orvane.Theme

Item {
    id: icon
    property real size: Theme.tokens.iconSize
    property real progress: 0
    property color color: Theme.onSurface
    readonly property real p: Math.max(0, Math.min(1, progress))
    // Corner points (fractions of the size), left piece then right piece, as play and as pause.
    // The right piece is the triangle's tip: its fourth corner lies halfway along the lower edge,
    // not on the tip again, because a repeated corner makes the fill's triangulation drop the
    // whole piece (the play symbol then showed only its left half).
    readonly property var playLeft: [[0.28, 0.15], [0.55, 0.325], [0.55, 0.675], [0.28, 0.85]]
    readonly property var playRight: [[0.55, 0.325], [0.82, 0.5], [0.685, 0.5875], [0.55, 0.675]]
    readonly property var pauseLeft: [[0.25, 0.18], [0.42, 0.18], [0.42, 0.82], [0.25, 0.82]]
    readonly property var pauseRight: [[0.58, 0.18], [0.75, 0.18], [0.75, 0.82], [0.58, 0.82]]

    function corners(play, pause, t) {
        const list = []
        for (let i = 0; i < 4; ++i)
            list.push(Qt.point(icon.size * (play[i][0] + (pause[i][0] - play[i][0]) * t),
                               icon.size * (play[i][1] + (pause[i][1] - play[i][1]) * t)))
        list.push(list[0])
        return list
    }

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: 0
            strokeColor: "transparent"
            fillColor: icon.color
            PathPolyline { path: icon.corners(icon.playLeft, icon.pauseLeft, icon.p) }
        }
        ShapePath {
            strokeWidth: 0
            strokeColor: "transparent"
            fillColor: icon.color
            PathPolyline { path: icon.corners(icon.playRight, icon.pauseRight, icon.p) }
        }
    }
}
