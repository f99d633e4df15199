/*
 * Paints a grey, lightened copy of another item. capture() starts an asynchronous grab, whose
 * ready signal converts the picture, stores it and schedules a repaint. Until the first one
 * arrives, paint() draws nothing.
 */
#include "greyscale_snapshot.h"

#include <QPainter>
#include <QQuickItemGrabResult>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

GreyscaleSnapshot::GreyscaleSnapshot(QQuickItem *parent) : QQuickPaintedItem(parent) {}

void GreyscaleSnapshot::setSource(QQuickItem *source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
}

void GreyscaleSnapshot::capture()
{
    // A window that is not shown cannot be grabbed (Qt only warns); the next resize or change of
    // the mask captures again.
    if (!m_source || !m_source->window() || !m_source->window()->isVisible() || m_source->width() <= 0 ||
        m_source->height() <= 0)
        return;
    m_pending = m_source->grabToImage();
    if (!m_pending)
        return;
    const QSharedPointer<QQuickItemGrabResult> pending = m_pending;
    connect(pending.data(), &QQuickItemGrabResult::ready, this, [this, pending] {
        // A later capture() has replaced this grab, so its outdated picture is dropped.
        if (pending != m_pending)
            return;
        // Read before m_image changes, so that replacing an existing picture does not signal
        // readiness again.
        const bool wasReady = ready();
        m_image = toLightGreyscale(pending->image());
        m_pending.reset();
        update();
        if (!wasReady)
            emit readyChanged();
    });
}

void GreyscaleSnapshot::paint(QPainter *painter)
{
    if (!m_image.isNull())
        painter->drawImage(QRectF(0, 0, width(), height()), m_image);
}

QImage GreyscaleSnapshot::toLightGreyscale(const QImage &image)
{
    // ARGB32 is not premultiplied, so the weights and the added 30 work on the full colour
    // whatever the alpha.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            // Pure red gives 54.2 + 30, rounded to 84; white gives 285, clamped to 255.
            const int grey = std::clamp(int(std::lround(0.2126 * qRed(p) + 0.7152 * qGreen(p) + 0.0722 * qBlue(p) + 30)), 0, 255);
            line[x] = qRgba(grey, grey, grey, qAlpha(p));
        }
    }
    return out;
}
