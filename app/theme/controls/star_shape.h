#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A filled star over the whole item: `points` may be fractional (the shape morphs between whole
// counts), inner radius 0.8 of the outer, points rounded 0.5 and valleys 0.1, squashed 0.5.
class StarShape : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal points READ points WRITE setPoints NOTIFY pointsChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit StarShape(QQuickItem *parent = nullptr);

    qreal points() const { return m_points; }
    void setPoints(qreal points);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;
    // The outline for a box of that size (tests count its points).
    static QPainterPath starPath(QSizeF size, qreal points);

signals:
    void pointsChanged();
    void colorChanged();

private:
    qreal m_points = 5;
    QColor m_color = Qt::black;
};
