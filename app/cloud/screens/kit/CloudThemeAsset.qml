// An image of the cloud screens' assets, drawn in its own colours or, when the flag of the
// current brightness says so, filled with the theme's on-surface colour wherever it is not
// transparent. Drawn on a canvas so the tint shows in the software renderer too.
import QtQuick
import Orvane.Theme

Canvas {
    id: asset
    objectName: "CloudThemeAsset"

    // A name under the kit's images ("icon_back.png") or a full address.
    property string assetPath: ""
    // The kit's glyph icons are drawn dark on transparent: on a dark page they take the
    // on-surface colour, or they would barely show (a dark eye on a dark card).
    readonly property bool glyph: /^icon_(back|clear|eye_closed|eye_opened)\.png$/.test(assetPath)
    property bool tintLight: false
    property bool tintDark: glyph
    readonly property bool tinted: Theme.dark ? tintDark : tintLight
    readonly property color tintColor: Theme.onSurface
    readonly property string source: assetPath.indexOf(":") >= 0 ? assetPath
                                                                 : "qrc:/Orvane/CloudKit/images/" + assetPath

    implicitWidth: 24
    implicitHeight: 24

    onSourceChanged: loadImage(source)
    onImageLoaded: requestPaint()
    onTintedChanged: requestPaint()
    onTintColorChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    Component.onCompleted: loadImage(source)

    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        if (!isImageLoaded(source))
            return;
        ctx.drawImage(source, 0, 0, width, height);
        if (tinted) {
            ctx.globalCompositeOperation = "source-in";
            ctx.fillStyle = tintColor;
            ctx.fillRect(0, 0, width, height);
        }
    }
}
