// The product wordmark: the brand text, heavy and widely spaced, filled with a horizontal gradient
// through accentStart, accent and accentEnd from its left edge to its right edge (only the glyphs
// are painted). Drawn on a canvas, so the gradient shows in every renderer.
import QtQuick
import Orvane.Theme
import Orvane.L10n
import Orvane.CloudKit

Canvas {
    id: wordmark
    objectName: "CloudBrandWordmark"

    property real fontSize: 32
    readonly property string text: L10n.cloudBrandWordmark
    readonly property real letterSpacing: fontSize * 0.08
    readonly property string fontSpec: "900 " + fontSize + "px \"Noto Sans SC\", \"WenQuanYi Micro Hei\", sans-serif"
    readonly property var colors: [CloudColors.accentStart, Theme.primary, CloudColors.accentEnd]

    // Measured at the first paint; the line is 1.05 of the size high.
    property real textWidth: fontSize * text.length * 0.8
    implicitWidth: Math.ceil(textWidth) + 2
    implicitHeight: Math.ceil(fontSize * 1.05) + 4

    onTextChanged: requestPaint()
    onColorsChanged: requestPaint()
    onFontSizeChanged: requestPaint()
    onWidthChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        ctx.font = fontSpec;
        let total = 0;
        const advances = [];
        for (let i = 0; i < text.length; ++i) {
            const w = ctx.measureText(text[i]).width;
            advances.push(w);
            total += w + (i + 1 < text.length ? letterSpacing : 0);
        }
        if (Math.abs(total - textWidth) > 0.5)
            textWidth = total;
        const left = Math.max(0, (width - total) / 2);
        const gradient = ctx.createLinearGradient(left, 0, left + total, 0);
        gradient.addColorStop(0, colors[0]);
        gradient.addColorStop(0.5, colors[1]);
        gradient.addColorStop(1, colors[2]);
        ctx.fillStyle = gradient;
        ctx.textBaseline = "middle";
        let x = left;
        for (let j = 0; j < text.length; ++j) {
            ctx.fillText(text[j], x, height / 2);
            x += advances[j] + letterSpacing;
        }
    }
}
