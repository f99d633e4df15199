#include "proxy_card_frame.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGFlatColorMaterial>
#include <QSGGeometryNode>
#include <QSGImageNode>
#include <QSGTexture>

#include <QHash>
#include <QMutex>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Rectangles as triangles of one flat-colour geometry.
class FlatNode final : public QSGGeometryNode
{
public:
    FlatNode() : m_geometry(QSGGeometry::defaultAttributes_Point2D(), 0)
    {
        m_geometry.setDrawingMode(QSGGeometry::DrawTriangles);
        setGeometry(&m_geometry);
        setMaterial(&m_material);
    }

    void set(const std::vector<QRectF> &rects, const QColor &color)
    {
        m_geometry.allocate(int(rects.size() * 6));
        QSGGeometry::Point2D *v = m_geometry.vertexDataAsPoint2D();
        for (const QRectF &r : rects) {
            const float l = float(r.left()), t = float(r.top()), ri = float(r.right()), b = float(r.bottom());
            v[0].set(l, t);
            v[1].set(ri, t);
            v[2].set(l, b);
            v[3].set(ri, t);
            v[4].set(ri, b);
            v[5].set(l, b);
            v += 6;
        }
        markDirty(QSGNode::DirtyGeometry);
        if (m_material.color() != color) {
            m_material.setColor(color);
            markDirty(QSGNode::DirtyMaterial);
        }
    }

private:
    QSGGeometry m_geometry;
    QSGFlatColorMaterial m_material;
};

// The frame: the space around the card, fill and border rectangles, then the four corners.
class FrameNode final : public QSGNode
{
public:
    // The corners go before their picture.
    ~FrameNode() override
    {
        while (QSGNode *child = firstChild()) {
            removeChildNode(child);
            delete child;
        }
    }

    FlatNode *space = nullptr;
    FlatNode *fill = nullptr;
    FlatNode *border = nullptr;
    std::array<QSGImageNode *, 4> corners{};
    std::shared_ptr<QSGTexture> texture;
};

// One corner picture per window and look, shared by every frame drawing it: corners on one
// texture are drawn together in a single call, and a texture per card would make one call per
// card. Windows may render on threads of their own.
std::shared_ptr<QSGTexture> sharedCorners(QQuickWindow *window, const QColor &fill, const QColor &border, qreal radius,
                                          qreal borderWidth, const QColor &backdrop)
{
    static QMutex mutex;
    static QHash<QString, std::weak_ptr<QSGTexture>> cache;
    const QMutexLocker lock(&mutex);
    const qreal scale = window->effectiveDevicePixelRatio();
    const QString key = QStringLiteral("%1/%2/%3/%4/%5/%6/%7")
                            .arg(quintptr(window))
                            .arg(fill.rgba())
                            .arg(border.rgba())
                            .arg(radius)
                            .arg(borderWidth)
                            .arg(scale)
                            .arg(backdrop.alpha() == 255 ? backdrop.rgba() : 0);
    if (auto texture = cache.value(key).lock())
        return texture;
    for (auto it = cache.begin(); it != cache.end();)
        it = it->expired() ? cache.erase(it) : std::next(it);
    std::shared_ptr<QSGTexture> texture(
        window->createTextureFromImage(ProxyCardFrame::cornerImage(fill, border, radius, borderWidth, scale, backdrop)));
    cache.insert(key, texture);
    return texture;
}

// The colour drawn over an opaque backdrop, as one opaque colour: a see-through border (a hovered
// card's) then needs nothing under it and draws without blending.
QColor over(const QColor &color, const QColor &backdrop)
{
    if (backdrop.alpha() != 255 || color.alpha() == 255)
        return color;
    const qreal a = color.alphaF();
    return QColor::fromRgbF(float(color.redF() * a + backdrop.redF() * (1 - a)), float(color.greenF() * a + backdrop.greenF() * (1 - a)),
                            float(color.blueF() * a + backdrop.blueF() * (1 - a)));
}

} // namespace

ProxyCardFrame::ProxyCardFrame(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void ProxyCardFrame::changed()
{
    m_lookChanged = true;
    update();
}

void ProxyCardFrame::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    changed();
    emit colorChanged();
}

void ProxyCardFrame::setBorderColor(const QColor &color)
{
    if (m_borderColor == color)
        return;
    m_borderColor = color;
    changed();
    emit borderColorChanged();
}

void ProxyCardFrame::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    changed();
    emit radiusChanged();
}

void ProxyCardFrame::setBorderWidth(qreal width)
{
    if (qFuzzyCompare(m_borderWidth, width))
        return;
    m_borderWidth = width;
    changed();
    emit borderWidthChanged();
}

void ProxyCardFrame::setBackdrop(const QColor &color)
{
    if (m_backdrop == color)
        return;
    m_backdrop = color;
    changed();
    emit backdropChanged();
}

void ProxyCardFrame::setSpaceRight(qreal space)
{
    if (qFuzzyCompare(m_spaceRight, space))
        return;
    m_spaceRight = space;
    update();
    emit spaceChanged();
}

void ProxyCardFrame::setSpaceBelow(qreal space)
{
    if (qFuzzyCompare(m_spaceBelow, space))
        return;
    m_spaceBelow = space;
    update();
    emit spaceChanged();
}

void ProxyCardFrame::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QImage ProxyCardFrame::cornerImage(const QColor &fill, const QColor &border, qreal radius, qreal borderWidth, qreal scale,
                                   const QColor &backdrop)
{
    const int side = std::max(1, int(std::ceil(2 * radius * scale)));
    // On an opaque backdrop the picture has no alpha channel, so its texture draws without
    // blending, in the renderer's opaque pass with the straight parts.
    const bool opaque = backdrop.alpha() == 255;
    QImage image(side, side, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.fill(opaque ? backdrop : QColor(Qt::transparent));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    const qreal b = borderWidth;
    const QRectF outer(0, 0, 2 * radius, 2 * radius);
    if (b > 0 && border.alpha() > 0) {
        // The border ring, then the fill inside it (as a rounded rectangle with a border draws them).
        QPainterPath ring;
        ring.addRoundedRect(outer, radius, radius);
        QPainterPath inner;
        inner.addRoundedRect(outer.adjusted(b, b, -b, -b), radius - b, radius - b);
        painter.fillPath(ring.subtracted(inner), border);
        painter.fillPath(inner, fill);
    } else {
        QPainterPath shape;
        shape.addRoundedRect(outer, radius, radius);
        painter.fillPath(shape, fill);
    }
    return image;
}

QSGNode *ProxyCardFrame::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    const qreal w = width(), h = height();
    const qreal r = std::clamp(m_radius, 0.0, std::min(w, h) / 2);
    const qreal b = std::clamp(m_borderWidth, 0.0, r > 0 ? r : std::min(w, h) / 2);
    if (w <= 0 || h <= 0) {
        delete old;
        return nullptr;
    }
    auto *node = static_cast<FrameNode *>(old);
    if (!node) {
        node = new FrameNode;
        node->space = new FlatNode;
        node->fill = new FlatNode;
        node->border = new FlatNode;
        node->appendChildNode(node->space);
        node->appendChildNode(node->fill);
        node->appendChildNode(node->border);
        for (auto &corner : node->corners) {
            corner = window()->createImageNode();
            corner->setFiltering(QSGTexture::Linear);
            node->appendChildNode(corner);
        }
        m_lookChanged = true;
    }

    // The space beside and below, only on an opaque backdrop (on anything else what lies under
    // the card shows there).
    const qreal right = std::max(0.0, m_spaceRight), below = std::max(0.0, m_spaceBelow);
    std::vector<QRectF> space;
    if (m_backdrop.alpha() == 255) {
        if (right > 0)
            space.emplace_back(w, 0, right, h + below);
        if (below > 0)
            space.emplace_back(0, h, w, below);
    }
    node->space->set(space, m_backdrop);
    // Fill: the middle column between the corners and the two side bands, inside the border.
    node->fill->set({QRectF(r, b, w - 2 * r, h - 2 * b), QRectF(b, r, r - b, h - 2 * r), QRectF(w - r, r, r - b, h - 2 * r)},
                    over(m_color, m_backdrop));
    // Border: the four straight edges between the corners.
    const bool hasBorder = b > 0 && m_borderColor.alpha() > 0;
    node->border->set(hasBorder ? std::vector<QRectF>{QRectF(r, 0, w - 2 * r, b), QRectF(r, h - b, w - 2 * r, b),
                                                      QRectF(0, r, b, h - 2 * r), QRectF(w - b, r, b, h - 2 * r)}
                                : std::vector<QRectF>{},
                      over(m_borderColor, m_backdrop));

    if (m_lookChanged || !node->texture) {
        // The old picture lives until no corner draws it any more: setting a corner's texture
        // compares it with its neighbours, the other corners included.
        std::shared_ptr<QSGTexture> texture = sharedCorners(window(), m_color, m_borderColor, r, b, m_backdrop);
        for (auto *corner : node->corners)
            corner->setTexture(texture.get());
        node->texture = std::move(texture);
        m_lookChanged = false;
    }
    const QSizeF tex = node->texture->textureSize();
    const qreal half = tex.width() / 2;
    const std::array<QPointF, 4> at{QPointF(0, 0), QPointF(w - r, 0), QPointF(0, h - r), QPointF(w - r, h - r)};
    const std::array<QPointF, 4> from{QPointF(0, 0), QPointF(half, 0), QPointF(0, half), QPointF(half, half)};
    for (std::size_t i = 0; i < 4; ++i) {
        node->corners[i]->setRect(QRectF(at[i], QSizeF(r, r)));
        node->corners[i]->setSourceRect(QRectF(from[i], QSizeF(half, half)));
    }
    return node;
}
