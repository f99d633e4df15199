#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The outline of a star over a box:
// - `points` tips, the first pointing up; a fractional count morphs continuously between the
//   whole counts on either side: a new tip grows out of a valley with the fraction while the
//   spacing of all tips moves from the one count's to the next's;
// - the valleys between them at `innerRadiusRatio` of the tips' radius;
// - every tip and valley rounded by a circular arc tangent to both edges, touching each edge
//   at `pointRounding` / `valleyRounding` of the edge's length from the corner (0 sharp, 1 the
//   whole edge; when the two add up to more than 1 both are scaled down so they meet);
// - the outline's bounds scaled into the box and centred: `squash` 0 keeps the star's own
//   proportions (it touches the box on its tighter axis), 1 stretches it over the whole box,
//   values between blend the two scales.
struct StarGeometry
{
    qreal points = 5;
    qreal innerRadiusRatio = 0.4;
    qreal pointRounding = 0;
    qreal valleyRounding = 0;
    qreal squash = 0;

    QPainterPath path(QSizeF size) const;
    // The sharp outline's corners around the origin before any rounding and fitting: tip,
    // valley, tip, valley, ..., the tips at radius 1 (a growing one less), the first tip up.
    QVector<QPointF> corners() const;
};

// A filled star (StarGeometry) over the whole item.
class StarShape : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal points READ points WRITE setPoints NOTIFY shapeChanged)
    Q_PROPERTY(qreal innerRadiusRatio READ innerRadiusRatio WRITE setInnerRadiusRatio NOTIFY shapeChanged)
    Q_PROPERTY(qreal pointRounding READ pointRounding WRITE setPointRounding NOTIFY shapeChanged)
    Q_PROPERTY(qreal valleyRounding READ valleyRounding WRITE setValleyRounding NOTIFY shapeChanged)
    Q_PROPERTY(qreal squash READ squash WRITE setSquash NOTIFY shapeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit StarShape(QQuickItem *parent = nullptr);

    qreal points() const { return m_geometry.points; }
    void setPoints(qreal points) { setField(m_geometry.points, points); }
    qreal innerRadiusRatio() const { return m_geometry.innerRadiusRatio; }
    void setInnerRadiusRatio(qreal ratio) { setField(m_geometry.innerRadiusRatio, ratio); }
    qreal pointRounding() const { return m_geometry.pointRounding; }
    void setPointRounding(qreal rounding) { setField(m_geometry.pointRounding, rounding); }
    qreal valleyRounding() const { return m_geometry.valleyRounding; }
    void setValleyRounding(qreal rounding) { setField(m_geometry.valleyRounding, rounding); }
    qreal squash() const { return m_geometry.squash; }
    void setSquash(qreal squash) { setField(m_geometry.squash, squash); }
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    const StarGeometry &geometry() const { return m_geometry; }

    void paint(QPainter *painter) override;

signals:
    void shapeChanged();
    void colorChanged();

private:
    void setField(qreal &field, qreal value);

    StarGeometry m_geometry;
    QColor m_color = Qt::black;
};
