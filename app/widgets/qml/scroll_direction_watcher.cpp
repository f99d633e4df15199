#include <QMetaMethod>

#include "widgets/qml/scroll_direction_watcher.h"

void ScrollDirectionWatcher::setTarget(QQuickItem *target)
{
    if (m_target == target)
        return;
    m_target = target;
    emit targetChanged();
    if (target)
        watch(target);
}

void ScrollDirectionWatcher::setExtended(bool on)
{
    if (m_extended == on)
        return;
    m_extended = on;
    emit extendedChanged();
}

void ScrollDirectionWatcher::onScrolled(double delta)
{
    if (delta > 0)
        setExtended(false);
    else if (delta < 0)
        setExtended(true);
}

void ScrollDirectionWatcher::contentYChanged()
{
    QObject *source = sender();
    if (!source)
        return;
    const double y = source->property("contentY").toDouble();
    const double last = m_lastY.value(source, y);
    m_lastY[source] = y;
    // Only the user's scrolling counts: a moving (dragged, flicked or wheeled) scrollable.
    if (source->property("moving").toBool() || source->property("dragging").toBool())
        onScrolled(y - last);
}

void ScrollDirectionWatcher::watch(QQuickItem *item)
{
    if (m_lastY.contains(item))
        return;
    m_lastY.insert(item, 0);
    connect(item, &QObject::destroyed, this, [this, item] { m_lastY.remove(item); });
    // Scrollables (Flickable, ListView, GridView) are told apart by their contentY.
    const int index = item->metaObject()->indexOfProperty("contentY");
    if (index >= 0 && item->metaObject()->indexOfSignal("contentYChanged()") >= 0) {
        m_lastY[item] = item->property("contentY").toDouble();
        const QMetaMethod signal = item->metaObject()->method(item->metaObject()->indexOfSignal("contentYChanged()"));
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("contentYChanged()"));
        connect(item, signal, this, slot);
    }
    for (QQuickItem *child : item->childItems())
        watch(child);
    connect(item, &QQuickItem::childrenChanged, this, [this, item] {
        for (QQuickItem *child : item->childItems())
            watch(child);
    });
}
