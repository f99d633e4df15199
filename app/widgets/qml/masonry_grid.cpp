/*
 * Arranges visible children in columns and reports the height they need. Setters, child changes
 * and resizes only call polish(), so several changes before a frame lead to one relayout(). That
 * method measures the children through GridPlacement, writes their positions and sizes back, and
 * then updates the content height, the overflow flag and the clip.
 */
#include "widgets/qml/masonry_grid.h"

#include <QtQml/qqml.h>

#include <algorithm>

#include "widgets/grid_placement.h"

void GridItemAttached::setCrossAxisCellCount(int count)
{
    if (m_cross == count)
        return;
    m_cross = count;
    emit crossAxisCellCountChanged();
    // The parent is the item this object is attached to. Outside a grid nothing needs doing, since
    // a grid lays out again when a child is added.
    if (auto *item = qobject_cast<QQuickItem *>(parent())) {
        if (auto *grid = qobject_cast<MasonryGrid *>(item->parentItem()))
            grid->polish();
    }
}

void GridItemAttached::setMainAxisCellCount(int count)
{
    if (m_main == count)
        return;
    m_main = count;
    emit mainAxisCellCountChanged();
}

MasonryGrid::MasonryGrid(QQuickItem *parent) : QQuickItem(parent) {}

// The object it is attached to becomes its parent and so deletes it.
GridItemAttached *MasonryGrid::qmlAttachedProperties(QObject *object) { return new GridItemAttached(object); }

void MasonryGrid::setCrossAxisCount(int count)
{
    // Limited before the comparison, so 0 or -3 on a grid of one column is no change.
    count = std::max(1, count);
    if (m_count == count)
        return;
    m_count = count;
    emit crossAxisCountChanged();
    polish();
}

void MasonryGrid::setMainAxisSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_mainSpacing, spacing))
        return;
    m_mainSpacing = spacing;
    emit mainAxisSpacingChanged();
    polish();
}

void MasonryGrid::setCrossAxisSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_crossSpacing, spacing))
        return;
    m_crossSpacing = spacing;
    emit crossAxisSpacingChanged();
    polish();
}

void MasonryGrid::watch(QQuickItem *child)
{
    // Unique, so a child that is taken out and added again isn't connected twice.
    connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
    connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
}

void MasonryGrid::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemChildAddedChange) {
        watch(value.item);
        polish();
    } else if (change == ItemChildRemovedChange) {
        polish();
    }
    QQuickItem::itemChange(change, value);
}

void MasonryGrid::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // relayout() sets the implicit height, which can resize this item; without the flag each
    // layout could ask for another.
    if (newGeometry.size() != oldGeometry.size() && !m_laying)
        polish();
}

void MasonryGrid::updatePolish() { relayout(); }

void MasonryGrid::relayout()
{
    m_laying = true;
    std::vector<QQuickItem *> items;
    std::vector<GridPlacement::Child> children;
    for (QQuickItem *child : childItems()) {
        if (!child->isVisible())
            continue;
        // `false` keeps this from creating an attached object for a child that has none; such a
        // child spans one column.
        auto *attached = qobject_cast<GridItemAttached *>(qmlAttachedPropertiesObject<MasonryGrid>(child, false));
        items.push_back(child);
        // The width is set before the height is read because the height can depend on it, as with
        // wrapped text. A child without an implicit height counts with its actual one.
        children.push_back({attached ? attached->crossAxisCellCount() : 1, [child](double w) {
                                child->setWidth(w);
                                return child->implicitHeight() > 0 ? child->implicitHeight() : child->height();
                            }});
    }
    const auto layout = GridPlacement::layout(width(), m_count, m_mainSpacing, m_crossSpacing, children);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto &p = layout.children[i];
        items[i]->setPosition(p.position);
        items[i]->setSize(p.size);
    }
    const qreal content = std::max<qreal>(0.0, layout.contentSize.height());
    // Only a height set from outside can be too small: 300 for a content of 420 overflows and is
    // clipped. Otherwise the height follows the implicit one.
    const bool overflow = heightValid() && height() < content;
    // The 1 is added because qFuzzyCompare doesn't work when a value is 0, which is the height of
    // an empty grid.
    if (!qFuzzyCompare(1 + content, 1 + m_contentHeight) || overflow != m_overflow) {
        m_contentHeight = content;
        m_overflow = overflow;
        emit contentHeightChanged();
    }
    setImplicitHeight(content);
    setClip(m_overflow);
    m_laying = false;
}
