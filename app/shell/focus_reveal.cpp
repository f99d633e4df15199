#include "focus_reveal.h"

#include <algorithm>

#include <QQuickItem>
#include <QQuickWindow>

namespace {

// The scrolled areas are Qt's flickables (lists and grids among them), reached through their
// properties: their class is not public.
bool isScrolledArea(const QQuickItem *item)
{
    return item->inherits("QQuickFlickable");
}

qreal number(const QQuickItem *item, const char *name)
{
    return item->property(name).toReal();
}

// The contentY that shows `box` (in the area's own coordinates) within the area's height, the
// least move from `current`, kept inside the area's scroll range.
qreal showingOffset(const QQuickItem *area, const QRectF &box, qreal current)
{
    const qreal height = area->height();
    qreal target = current;
    if (box.top() < 0)
        target = current + box.top();
    else if (box.bottom() > height)
        target = current + std::min(box.top(), box.bottom() - height);
    const qreal first = number(area, "originY") - number(area, "topMargin");
    const qreal last = number(area, "originY") + number(area, "contentHeight") + number(area, "bottomMargin") - height;
    return std::max(first, std::min(target, std::max(first, last)));
}

} // namespace

FocusReveal::FocusReveal(QQuickWindow *window) : QObject(window)
{
    connect(window, &QQuickWindow::activeFocusItemChanged, this,
            [window]() { reveal(window->activeFocusItem()); });
}

void FocusReveal::reveal(QQuickItem *item)
{
    if (!item || item->width() <= 0 || item->height() <= 0)
        return;
    QQuickItem *shown = item;
    QQuickItem *below = item;
    for (QQuickItem *above = item->parentItem(); above; below = above, above = above->parentItem()) {
        // Only what scrolls with the area's content (not its scroll bar or an overlay on it).
        if (!isScrolledArea(above) || above->property("contentItem").value<QQuickItem *>() != below)
            continue;
        const QRectF box = shown->mapRectToItem(above, QRectF(0, 0, shown->width(), shown->height()));
        const qreal current = number(above, "contentY");
        const qreal target = showingOffset(above, box, current);
        if (!qFuzzyCompare(target + 1, current + 1))
            above->setProperty("contentY", target);
        shown = above;
    }
}
