#include <QMetaMethod>

#include "widgets/qml/scroll_direction_watcher.h"

namespace {

// Carries one scrollable's contentYChanged to the watcher with the scrollable named. The watcher
// is the receiver of a connection per item below its target (their children lists), and
// QObject::sender() walks all of them: on a page of a few thousand items that was most of a
// millisecond on every scroll step.
class ScrollSource : public QObject
{
    Q_OBJECT

public:
    ScrollSource(QQuickItem *item, ScrollDirectionWatcher *watcher) : QObject(watcher), m_item(item), m_watcher(watcher) {}

public slots:
    void moved() { m_watcher->contentYChanged(m_item); }

private:
    QQuickItem *m_item;
    ScrollDirectionWatcher *m_watcher;
};

} // namespace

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

void ScrollDirectionWatcher::contentYChanged(QQuickItem *source)
{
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
    ScrollSource *source = nullptr;
    // Scrollables (Flickable, ListView, GridView) are told apart by their contentY.
    const int index = item->metaObject()->indexOfProperty("contentY");
    if (index >= 0 && item->metaObject()->indexOfSignal("contentYChanged()") >= 0) {
        m_lastY[item] = item->property("contentY").toDouble();
        const QMetaMethod signal = item->metaObject()->method(item->metaObject()->indexOfSignal("contentYChanged()"));
        source = new ScrollSource(item, this);
        connect(item, signal, source, source->metaObject()->method(source->metaObject()->indexOfSlot("moved()")));
    }
    connect(item, &QObject::destroyed, this, [this, item, source] {
        m_lastY.remove(item);
        delete source;
    });
    for (QQuickItem *child : item->childItems())
        watch(child);
    connect(item, &QQuickItem::childrenChanged, this, [this, item] {
        for (QQuickItem *child : item->childItems())
            watch(child);
    });
}

#include "scroll_direction_watcher.moc"
