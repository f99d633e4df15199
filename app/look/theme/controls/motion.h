#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The named easing curves of the screens, for bindings that compute a value from a progress
// (QML's own easing only drives animations).
class Motion : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // Material standard cubic (0.4, 0.0, 0.2, 1.0) and decelerate cubic (0.0, 0.0, 0.2, 1.0).
    Q_INVOKABLE qreal standard(qreal t);
    Q_INVOKABLE qreal decelerate(qreal t);
    // The toolkit's ease-in-out (0.42, 0, 0.58, 1), ease-out (0, 0, 0.58, 1), ease-out-back and ease-in-back.
    Q_INVOKABLE qreal easeInOut(qreal t);
    Q_INVOKABLE qreal easeOut(qreal t);
    Q_INVOKABLE qreal easeOutBack(qreal t);
    Q_INVOKABLE qreal easeInBack(qreal t);
    // The share of `t` inside [begin, end], clamped to 0..1.
    Q_INVOKABLE qreal interval(qreal t, qreal begin, qreal end);

    static qreal cubic(qreal x1, qreal y1, qreal x2, qreal y2, qreal t);
};
