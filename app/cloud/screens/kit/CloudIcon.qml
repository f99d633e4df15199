// The small line icons of the cloud pages, drawn as shapes in one colour: "speaker", "headset",
// "download", "stop", "copy", "open",
// "receipt", "savings", "support", "send", "chevron".
import QtQuick
import QtQuick.Shapes

Shape {
    id: icon
    objectName: "CloudIcon"

    property string name: ""
    property color color: "black"
    readonly property real s: Math.min(width, height) / 24

    implicitWidth: 24
    implicitHeight: 24

    ShapePath {
        strokeColor: icon.color
        strokeWidth: 2 * icon.s
        fillColor: "transparent"
        capStyle: ShapePath.RoundCap
        joinStyle: ShapePath.RoundJoin
        PathSvg {
            path: {
                switch (icon.name) {
                case "speaker":
                    return "M 4 9 L 8 9 L 13 5 L 13 19 L 8 15 L 4 15 Z M 16 9 Q 18 12 16 15 M 18.5 6.5 Q 22 12 18.5 17.5";
                case "headset":
                    return "M 4 14 L 4 12 A 8 8 0 0 1 20 12 L 20 14 M 4 14 L 4 18 L 7 18 L 7 14 Z M 20 14 L 20 18 L 17 18 L 17 14 Z M 20 18 Q 20 21 14 21";
                case "download":
                    return "M 12 4 L 12 15 M 7 10 L 12 15 L 17 10 M 5 20 L 19 20";
                case "stop":
                    return "M 7 7 L 17 7 L 17 17 L 7 17 Z";
                case "copy":
                    return "M 8 8 L 19 8 L 19 20 L 8 20 Z M 5 16 L 5 4 L 15 4";
                case "open":
                    return "M 14 4 L 20 4 L 20 10 M 20 4 L 11 13 M 18 14 L 18 20 L 4 20 L 4 6 L 10 6";
                case "receipt":
                    return "M 6 3 L 18 3 L 18 21 L 15 19 L 12 21 L 9 19 L 6 21 Z M 9 8 L 15 8 M 9 12 L 15 12 M 9 16 L 13 16";
                case "savings":
                    return "M 5 11 A 7 6 0 0 1 19 11 L 19 15 L 17 16 L 17 19 L 14 19 L 14 17 L 10 17 L 10 19 L 7 19 L 7 16 A 5 5 0 0 1 5 11 Z M 10 7 L 14 7 M 16 11 L 16.5 11";
                case "support":
                    return "M 4 5 L 20 5 L 20 16 L 10 16 L 6 20 L 6 16 L 4 16 Z M 8 9 L 16 9 M 8 12 L 13 12";
                case "send":
                    return "M 4 12 L 20 4 L 14 20 L 11 13 Z M 11 13 L 20 4";
                case "chevron":
                    return "M 9 5 L 16 12 L 9 19";
                }
                return "";
            }
        }
    }
}
