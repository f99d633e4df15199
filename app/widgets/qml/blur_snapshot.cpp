/*
 * Grabs the source item asynchronously, blurs the result on the CPU and paints that still picture
 * until another grab replaces it. A change of source or active state leads to capture(), whose
 * ready handler fills the image that paint() draws.
 */
#include "widgets/qml/blur_snapshot.h"

#include <QPainter>
#include <QTimer>

#include "widgets/cpu_blur.h"

BlurSnapshot::BlurSnapshot(QQuickItem *parent) : QQuickPaintedItem(parent) {}

BlurSnapshot::~BlurSnapshot() { releasePending(); }

void BlurSnapshot::releasePending()
{
    if (!m_pending)
        return;
    QQuickItemGrabResult *grab = m_pending.data();
    // Without this, a superseded grab would still run the handler from capture() and be taken for
    // the newer one.
    disconnect(grab, nullptr, this, nullptr);
    auto *kept = new QSharedPointer<QQuickItemGrabResult>(std::move(m_pending));
    m_pending.reset();
    // Freed on a later turn of the loop, not inside its own signal.
    connect(grab, &QQuickItemGrabResult::ready, grab, [kept] { QTimer::singleShot(0, [kept] { delete kept; }); });
}

void BlurSnapshot::setSource(QQuickItem *source)
{
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
    // Before completion the properties may arrive in any order; componentComplete() then takes one
    // capture for them all.
    if (isComponentComplete())
        capture();
}

void BlurSnapshot::setActive(bool on)
{
    if (m_active == on)
        return;
    m_active = on;
    emit activeChanged();
    if (isComponentComplete())
        capture();
}

void BlurSnapshot::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    capture();
}

void BlurSnapshot::capture()
{
    // Returning here keeps the previous picture, so switching active off does not clear it.
    if (!m_active || !m_source || m_source->width() <= 0 || m_source->height() <= 0 || !m_source->window())
        return;
    releasePending();
    m_pending = m_source->grabToImage();
    if (!m_pending)
        return;
    connect(m_pending.data(), &QQuickItemGrabResult::ready, this, [this] {
        if (!m_pending)
            return;
        m_image = CpuBlur::gaussian(m_pending->image());
        m_pending.reset();
        emit readyChanged();
        update();
    });
}

void BlurSnapshot::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Stretches the picture to this item's size, whatever its own resolution.
    painter->drawImage(QRectF(0, 0, width(), height()), m_image);
}
