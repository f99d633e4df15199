#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A lightened greyscale picture of another item, made on the CPU: the software renderer draws
// no shader effects, so the disabled mask cannot be a colour-matrix effect.
class GreyscaleSnapshot : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)

public:
    explicit GreyscaleSnapshot(QQuickItem *parent = nullptr);

    QQuickItem *source() const { return m_source; }
    void setSource(QQuickItem *source);
    bool ready() const { return !m_image.isNull(); }

    // Takes a new picture of the source.
    Q_INVOKABLE void capture();
    void paint(QPainter *painter) override;

    // Each of R, G, B becomes 0.2126 R + 0.7152 G + 0.0722 B + 30 (clamped); alpha stays.
    static QImage toLightGreyscale(const QImage &image);

signals:
    void sourceChanged();
    void readyChanged();

private:
    QPointer<QQuickItem> m_source;
    QImage m_image;
    QSharedPointer<QQuickItemGrabResult> m_pending;
};
