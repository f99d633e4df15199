#pragma once

#include <QHash>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Listens to every scrollable below `target`: a scroll towards the end of the content sets
// `extended` to false, towards the start to true (the page frame's floating button follows it).
class ScrollDirectionWatcher : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool extended READ extended WRITE setExtended NOTIFY extendedChanged)

public:
    using QObject::QObject;

    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);
    bool extended() const { return m_extended; }
    void setExtended(bool on);

    // A scroll by `delta` (positive: the content moves up): the direction rule itself.
    void onScrolled(double delta);
    // A watched scrollable's content moved.
    void contentYChanged(QQuickItem *source);

signals:
    void targetChanged();
    void extendedChanged();

private:
    void watch(QQuickItem *item);

    QPointer<QQuickItem> m_target;
    bool m_extended = true;
    QHash<QObject *, double> m_lastY;
};
