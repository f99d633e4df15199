/*
 * Blurs an image in memory by running three box averages along rows and columns. gaussian takes
 * the radii from boxRadii and lets boxLine carry pixels back and forth between two buffers, while
 * mirror supplies indices beyond the edges.
 */
#include "widgets/cpu_blur.h"

#include <array>
#include <cmath>
#include <vector>

namespace CpuBlur {

namespace {

// Box sizes whose three passes approximate a Gaussian of sigma.
std::array<int, 3> boxRadii(double sigma)
{
    // For sigma 5 this is about 10.05, so the odd widths on either side are 9 and 11. mIdeal is
    // 1.5 and rounds to 2, hence two passes of width 9 and one of 11: radii 4, 4 and 5.
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3 + 1);
    int wl = static_cast<int>(std::floor(ideal));
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    const double mIdeal = (12 * sigma * sigma - 3 * wl * wl - 4 * 3 * wl - 3 * 3) / (-4.0 * wl - 4);
    const int m = static_cast<int>(std::lround(mIdeal));
    std::array<int, 3> radii{};
    for (int i = 0; i < 3; ++i)
        radii[static_cast<std::size_t>(i)] = ((i < m ? wl : wu) - 1) / 2;
    return radii;
}

// Reflects with the edge pixel repeated: for n = 5, -1 gives 0 and 5 gives 4. It loops because a
// radius larger than the line needs several reflections.
int mirror(int i, int n)
{
    if (n == 1)
        return 0;
    while (i < 0 || i >= n)
        i = i < 0 ? -i - 1 : 2 * n - i - 1;
    return i;
}

// One box pass along a line of `n` pixels with stride `step` (premultiplied ARGB channels).
void boxLine(const QRgb *src, QRgb *dst, int n, int step, int r)
{
    // The copy is still needed, as the caller reads the next pass from dst.
    if (r <= 0) {
        for (int i = 0; i < n; ++i)
            dst[i * step] = src[i * step];
        return;
    }
    const int width = 2 * r + 1;
    long sum[4] = {0, 0, 0, 0};
    auto add = [&](QRgb p, int sign) {
        sum[0] += sign * qAlpha(p);
        sum[1] += sign * qRed(p);
        sum[2] += sign * qGreen(p);
        sum[3] += sign * qBlue(p);
    };
    // The sum is built once around pixel 0 and then slides, so the cost per pixel does not depend
    // on r. src and dst must be different buffers, because pixels already passed are read again.
    for (int k = -r; k <= r; ++k)
        add(src[mirror(k, n) * step], 1);
    for (int i = 0; i < n; ++i) {
        dst[i * step] = qRgba(int(sum[1] / width), int(sum[2] / width), int(sum[3] / width), int(sum[0] / width));
        add(src[mirror(i - r, n) * step], -1);
        add(src[mirror(i + r + 1, n) * step], 1);
    }
}

} // namespace

QImage gaussian(const QImage &image, double sigma)
{
    if (image.isNull() || sigma <= 0)
        return image;
    // Premultiplied channels keep the colour of transparent pixels from bleeding into their
    // neighbours.
    QImage a = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage b(a.size(), a.format());
    const int w = a.width();
    const int h = a.height();
    // Each radius goes from a to b by rows and back to a by columns, so the result always ends up
    // in a.
    for (int r : boxRadii(sigma)) {
        for (int y = 0; y < h; ++y)
            boxLine(reinterpret_cast<const QRgb *>(a.constScanLine(y)), reinterpret_cast<QRgb *>(b.scanLine(y)), w, 1, r);
        // Counted in pixels of four bytes, including row padding; b has the same size and format,
        // so one stride serves both.
        const int stride = static_cast<int>(a.bytesPerLine() / 4);
        for (int x = 0; x < w; ++x)
            boxLine(reinterpret_cast<const QRgb *>(b.constBits()) + x, reinterpret_cast<QRgb *>(a.bits()) + x, h, stride, r);
    }
    a.setDevicePixelRatio(image.devicePixelRatio());
    return a;
}

} // namespace CpuBlur
