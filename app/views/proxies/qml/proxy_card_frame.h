#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqml.h>

// A card's rounded, bordered background drawn so that the software renderer pays for it like a
// plain rectangle: the straight parts are opaque flat rectangles (drawn without blending, and
// what lies under them is never shaded), and only the four corners are small anti-aliased
// pictures, cut from one image shared by every frame of the same colours. A rounded rectangle
// with a border is otherwise one blended shape over the whole card, which made drawing a page
// full of cards cost several times a page of plain rows.
class ProxyCardFrame : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY borderColorChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(qreal borderWidth READ borderWidth WRITE setBorderWidth NOTIFY borderWidthChanged)
    // What the card lies on, when that is one opaque colour: the corners are then opaque
    // pictures with it around the arc, and the whole card is drawn without blending.
    Q_PROPERTY(QColor backdrop READ backdrop WRITE setBackdrop NOTIFY backdropChanged)
    // The page space the card answers for beside it (up to the next card) and below it (the gap
    // to the next row), painted with an opaque backdrop: a list of such cards needs no page fill
    // under it, which the software renderer would pay for again under every card.
    Q_PROPERTY(qreal spaceRight READ spaceRight WRITE setSpaceRight NOTIFY spaceChanged)
    Q_PROPERTY(qreal spaceBelow READ spaceBelow WRITE setSpaceBelow NOTIFY spaceChanged)

public:
    explicit ProxyCardFrame(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    qreal borderWidth() const { return m_borderWidth; }
    void setBorderWidth(qreal width);
    QColor backdrop() const { return m_backdrop; }
    void setBackdrop(const QColor &color);
    qreal spaceRight() const { return m_spaceRight; }
    void setSpaceRight(qreal space);
    qreal spaceBelow() const { return m_spaceBelow; }
    void setSpaceBelow(qreal space);

    // The corner picture for these colours at this scale: a rounded square of twice the radius,
    // on the backdrop when that is opaque (an image without alpha), else on transparency.
    static QImage cornerImage(const QColor &fill, const QColor &border, qreal radius, qreal borderWidth, qreal scale,
                              const QColor &backdrop = Qt::transparent);

signals:
    void colorChanged();
    void borderColorChanged();
    void radiusChanged();
    void borderWidthChanged();
    void backdropChanged();
    void spaceChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void changed();

    QColor m_color = Qt::white;
    QColor m_borderColor = Qt::transparent;
    qreal m_radius = 0;
    qreal m_borderWidth = 0;
    QColor m_backdrop = Qt::transparent;
    qreal m_spaceRight = 0;
    qreal m_spaceBelow = 0;
    bool m_lookChanged = true;
};
