#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QQuickPaintedItem>
#include <QVariantAnimation>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "widgets/chart_geometry.h"

// A smoothed line over a gradient-filled area; points are [x, y] pairs or points, in x order.
// A new list animates from the previous render points over `duration` (0: at once).
class LineChart : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList points READ points WRITE setPoints NOTIFY pointsChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY durationChanged)
    // The radius of the card corners the chart's bottom corners lie in: the fill and the line stay
    // inside them.
    Q_PROPERTY(qreal bottomCornerRadius READ bottomCornerRadius WRITE setBottomCornerRadius NOTIFY
                   bottomCornerRadiusChanged)

public:
    explicit LineChart(QQuickItem *parent = nullptr);

    QVariantList points() const { return m_points; }
    void setPoints(const QVariantList &points);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    int duration() const { return m_duration; }
    void setDuration(int ms);
    qreal bottomCornerRadius() const { return m_bottomCornerRadius; }
    void setBottomCornerRadius(qreal radius);

    void paint(QPainter *painter) override;

signals:
    void pointsChanged();
    void colorChanged();
    void durationChanged();
    void bottomCornerRadiusChanged();

private:
    QVariantList m_points;
    std::vector<QPointF> m_previous;
    std::vector<QPointF> m_current;
    QColor m_color = Qt::blue;
    int m_duration = 0;
    qreal m_bottomCornerRadius = 0;
    qreal m_progress = 1;
    bool m_shown = false;
    QVariantAnimation m_animation;
    // The gradient is kept while the size and the colour stay the same.
    QLinearGradient m_gradient;
    QSizeF m_gradientSize;
    QColor m_gradientColor;
};

// A ring of coloured arcs, one per segment ({value, color} maps), whose values move in log space
// when the list changes. The first list is shown without animating.
class DonutChart : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList segments READ segments WRITE setSegments NOTIFY segmentsChanged)
    Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeWidthChanged)

public:
    explicit DonutChart(QQuickItem *parent = nullptr);

    QVariantList segments() const { return m_segments; }
    void setSegments(const QVariantList &segments);
    int duration() const { return m_duration; }
    void setDuration(int ms);
    qreal strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(qreal width);

    void paint(QPainter *painter) override;

signals:
    void segmentsChanged();
    void durationChanged();
    void strokeWidthChanged();

private:
    const std::vector<DonutChartGeometry::Segment> &interpolated();

    QVariantList m_segments;
    std::vector<DonutChartGeometry::Segment> m_previous;
    std::vector<DonutChartGeometry::Segment> m_current;
    int m_duration = 300;
    qreal m_strokeWidth = DonutChartGeometry::kStrokeWidth;
    qreal m_progress = 0;
    bool m_shown = false;
    QVariantAnimation m_animation;
    // The interpolated list of the last progress value painted.
    std::vector<DonutChartGeometry::Segment> m_cache;
    qreal m_cacheProgress = -1;
};
