#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// `MasonryGrid.crossAxisCellCount` on a child: how many columns it spans (1 when not set).
// mainAxisCellCount is carried but does not change the layout.
class GridItemAttached : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int crossAxisCellCount READ crossAxisCellCount WRITE setCrossAxisCellCount NOTIFY crossAxisCellCountChanged)
    Q_PROPERTY(int mainAxisCellCount READ mainAxisCellCount WRITE setMainAxisCellCount NOTIFY mainAxisCellCountChanged)

public:
    explicit GridItemAttached(QObject *owner) : QObject(owner) {}
    int crossAxisCellCount() const { return m_cross; }
    void setCrossAxisCellCount(int count);
    int mainAxisCellCount() const { return m_main; }
    void setMainAxisCellCount(int count);

signals:
    void crossAxisCellCountChanged();
    void mainAxisCellCountChanged();

private:
    int m_cross = 1;
    int m_main = 1;
};

// The card grid: children of equal column width and their own heights, each at the highest free
// place where its span of columns fits (a masonry layout). It does not scroll; put it in a
// Flickable. Named so it cannot be taken for Qt Quick's own Grid.
class MasonryGrid : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(GridItemAttached)
    Q_PROPERTY(int crossAxisCount READ crossAxisCount WRITE setCrossAxisCount NOTIFY crossAxisCountChanged)
    Q_PROPERTY(qreal mainAxisSpacing READ mainAxisSpacing WRITE setMainAxisSpacing NOTIFY mainAxisSpacingChanged)
    Q_PROPERTY(qreal crossAxisSpacing READ crossAxisSpacing WRITE setCrossAxisSpacing NOTIFY crossAxisSpacingChanged)
    Q_PROPERTY(qreal contentHeight READ contentHeight NOTIFY contentHeightChanged)
    Q_PROPERTY(bool overflow READ overflow NOTIFY contentHeightChanged)

public:
    explicit MasonryGrid(QQuickItem *parent = nullptr);

    static GridItemAttached *qmlAttachedProperties(QObject *object);

    int crossAxisCount() const { return m_count; }
    void setCrossAxisCount(int count);
    qreal mainAxisSpacing() const { return m_mainSpacing; }
    void setMainAxisSpacing(qreal spacing);
    qreal crossAxisSpacing() const { return m_crossSpacing; }
    void setCrossAxisSpacing(qreal spacing);
    qreal contentHeight() const { return m_contentHeight; }
    bool overflow() const { return m_overflow; }

    // Lays the children out now (also done before the next frame after any change).
    Q_INVOKABLE void relayout();

signals:
    void crossAxisCountChanged();
    void mainAxisSpacingChanged();
    void crossAxisSpacingChanged();
    void contentHeightChanged();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void watch(QQuickItem *child);

    int m_count = 1;
    qreal m_mainSpacing = 0;
    qreal m_crossSpacing = 0;
    qreal m_contentHeight = 0;
    bool m_overflow = false;
    bool m_laying = false;
};
