// A network image through the application's image cache (http and https only); the fallback
// shows while nothing is cached or when the file does not render.
import QtQuick
import Orvane.Widgets

Item {
    id: widget
    objectName: "ImageCacheWidget"
    property string url: ""
    property Component fallback: null

    ImageCacheViewModel {
        id: loader
        url: widget.url
    }
    Image {
        id: image
        objectName: "image"
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        sourceSize.width: width
        sourceSize.height: height
        source: loader.file
        visible: status === Image.Ready
    }
    Loader {
        anchors.fill: parent
        active: image.status !== Image.Ready && widget.fallback !== null
        sourceComponent: widget.fallback
    }
}
