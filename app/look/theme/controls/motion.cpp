/*
 * Maps a progress value through cubic Bezier curves or onto a sub-interval, without keeping state.
 */
#include "motion.h"

#include <QPointF>

#include <algorithm>

qreal Motion::cubic(qreal x1, qreal y1, qreal x2, qreal y2, qreal t)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    // Only the input is clamped: the back curves may still return values below 0 or above 1.
    return curve.valueForProgress(std::clamp(t, 0.0, 1.0));
}

qreal Motion::standard(qreal t) { return cubic(0.4, 0.0, 0.2, 1.0, t); }
qreal Motion::decelerate(qreal t) { return cubic(0.0, 0.0, 0.2, 1.0, t); }
qreal Motion::easeInOut(qreal t) { return cubic(0.42, 0.0, 0.58, 1.0, t); }
qreal Motion::easeOut(qreal t) { return cubic(0.0, 0.0, 0.58, 1.0, t); }
qreal Motion::easeOutBack(qreal t) { return cubic(0.175, 0.885, 0.32, 1.275, t); }
qreal Motion::easeInBack(qreal t) { return cubic(0.6, -0.28, 0.735, 0.045, t); }

qreal Motion::interval(qreal t, qreal begin, qreal end)
{
    // An empty or reversed interval becomes a step at `end`, which also avoids dividing by zero.
    if (end <= begin)
        return t >= end ? 1.0 : 0.0;
    return std::clamp((t - begin) / (end - begin), 0.0, 1.0);
}
