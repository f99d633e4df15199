// The icon of a proxy target: the default icon for an empty source, the decoded image of a
// "base64," data source, otherwise the cached network image (default icon while missing).
import QtQuick
import Orvane.Widgets
import Orvane.Theme

Item {
    id: icon
    objectName: "CommonTargetIcon"
    property string source: ""
    property real size: Theme.tokens.iconSize
    readonly property string kind: TargetIconViewModel.kind(source)
    implicitWidth: size
    implicitHeight: size

    Component {
        id: defaultIcon
        DefaultTargetIcon {}
    }
    Image {
        id: dataImage
        anchors.fill: parent
        visible: icon.kind === "data" && status === Image.Ready
        source: icon.kind === "data" ? TargetIconViewModel.dataUrl(icon.source) : ""
    }
    Loader {
        anchors.fill: parent
        active: icon.kind === "default" || (icon.kind === "data" && dataImage.status !== Image.Ready)
        sourceComponent: defaultIcon
    }
    ImageCacheWidget {
        anchors.fill: parent
        visible: icon.kind === "network"
        url: icon.kind === "network" ? icon.source : ""
        fallback: defaultIcon
    }
}
