// One of the five empty-state drawings on its star-shaped plate, recoloured with the current
// scheme: kind "proxy", "data", "profile", "script" or "rule".
import QtQuick
import Orvane.Widgets
import Orvane.Theme
import Orvane.Controls

Item {
    id: art
    objectName: kind.charAt(0).toUpperCase() + kind.slice(1) + "EmptyIllustration"
    property string kind: "data"
    // The star plate of each drawing: [points, inner radius ratio, point rounding, valley
    // rounding, squash].
    readonly property var plates: ({
        proxy: [12, 0.8, 0.5, 0.4, 0.6],
        data: [3, 1.0, 0.3, 0.5, 0.2],
        profile: [8, 0.6, 1.0, 0, 1.0],
        script: [3, 0.6, 0.6, 0.2, 0.1],
        rule: [7, 0.3, 0.9, 0.1, 0]
    })
    readonly property var plate: plates[kind] || plates.data
    implicitWidth: Theme.tokens.controlMinWidth
    implicitHeight: 200

    StarShape {
        objectName: "plate"
        anchors.fill: parent
        points: art.plate[0]
        innerRadiusRatio: art.plate[1]
        pointRounding: art.plate[2]
        valleyRounding: art.plate[3]
        squash: art.plate[4]
        color: Theme.secondaryContainer
    }
    Image {
        objectName: "ThemeAwareSvg"
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        sourceSize.width: 200
        sourceSize.height: 200
        source: EmptyStateArt.svg(art.kind + ".svg", Theme.secondaryContainer, Theme.primary, Theme.surface,
                                  Theme.outlineVariant)
    }
}
