// The card frame's corner pictures: on an opaque backdrop the picture is drawn without blending,
// so it must be exactly what the see-through picture gives when blended over that backdrop.
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "views/proxies/qml/proxy_card_frame.h"

namespace {

// One case: the colours and the pixel scale a corner is drawn with, and a name for the failure
// trace.
struct Look
{
    const char *name;
    QColor fill;
    QColor border;
    QColor backdrop;
    qreal scale;
};

// The see-through picture's pixel blended over the backdrop (both premultiplied, as the renderer blends).
QRgb over(QRgb top, QColor backdrop)
{
    // The share of the backdrop that shows through. An alpha of 204 keeps 51, so a backdrop
    // channel of 254 adds (254 * 51 + 127) / 255 = 51; the 127 rounds to the nearest value. The
    // top channel is premultiplied already and is added as it is.
    const int keep = 255 - qAlpha(top);
    auto channel = [&](int t, int b) { return std::min(255, t + (b * keep + 127) / 255); };
    return qRgb(channel(qRed(top), backdrop.red()), channel(qGreen(top), backdrop.green()),
                channel(qBlue(top), backdrop.blue()));
}

TEST(ProxyCardFrameCorners, OnAnOpaqueBackdropTheCornerIsTheBlendedPictureWithoutAlpha)
{
    // The cases cover an opaque border, a see-through border and a doubled scale.
    const Look looks[] = {
        {"light plain", QColor("#F7F2FA"), QColor("#E6E0E9"), QColor("#FEF7FF"), 1},
        {"light selected, hovered (see-through border)", QColor("#E8DEF8"), QColor::fromRgba(qRgba(0x65, 0x55, 0x8F, 204)),
         QColor("#FEF7FF"), 1},
        {"dark plain at twice the pixels", QColor("#1D1B20"), QColor("#36343B"), QColor("#141218"), 2},
    };
    for (const Look &look : looks) {
        SCOPED_TRACE(look.name);
        // Converted because over() expects premultiplied channels and the rows are read as 32-bit
        // pixels below.
        const QImage seeThrough = ProxyCardFrame::cornerImage(look.fill, look.border, 14, 1, look.scale)
                                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage opaque = ProxyCardFrame::cornerImage(look.fill, look.border, 14, 1, look.scale, look.backdrop);
        EXPECT_FALSE(opaque.hasAlphaChannel()) << "drawn in the opaque pass only without alpha";
        // Fatal, since the loops take their bounds from one picture and index the rows of the
        // other.
        ASSERT_EQ(opaque.size(), seeThrough.size());
        EXPECT_EQ(QColor(opaque.pixel(0, 0)), look.backdrop) << "outside the arc lies the backdrop";
        // Collects the largest difference of any channel, so a bad picture gives one failure
        // instead of one per pixel.
        int worst = 0;
        for (int y = 0; y < opaque.height(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(seeThrough.constScanLine(y));
            for (int x = 0; x < opaque.width(); ++x) {
                const QRgb want = over(row[x], look.backdrop);
                const QRgb got = opaque.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(want) - qRed(got)), std::abs(qGreen(want) - qGreen(got)),
                                  std::abs(qBlue(want) - qBlue(got))});
            }
        }
        EXPECT_LE(worst, 2) << "one rounding step of the blend at most";
    }
}

} // namespace
