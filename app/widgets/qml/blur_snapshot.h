#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickItemGrabResult>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A blurred picture of another item (the page behind a side sheet), taken once when it becomes
// active and blurred on the CPU.
class BlurSnapshot : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)

public:
    explicit BlurSnapshot(QQuickItem *parent = nullptr);
    ~BlurSnapshot() override;

    QQuickItem *source() const { return m_source; }
    void setSource(QQuickItem *source);
    bool active() const { return m_active; }
    void setActive(bool on);
    bool ready() const { return !m_image.isNull(); }

    Q_INVOKABLE void capture();
    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void activeChanged();
    void readyChanged();

protected:
    void componentComplete() override;

private:
    // Lets go of the grab in flight without freeing it before its picture comes back: until
    // then the render thread posts to it, and a freed one crashes that thread.
    void releasePending();

    QPointer<QQuickItem> m_source;
    bool m_active = true;
    QImage m_image;
    QSharedPointer<QQuickItemGrabResult> m_pending;
};
