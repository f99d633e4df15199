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
    readonly property var points: ({ proxy: 12, data: 3, profile: 8, script: 3, rule: 7 })
    implicitWidth: 200
    implicitHeight: 200

    StarShape {
        anchors.fill: parent
        points: art.points[art.kind] || 6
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
