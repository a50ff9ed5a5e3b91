#pragma once

#include <QEasingCurve>
#include <QPointF>

// The ease-in-ease-out timing of the client's animations: the cubic Bézier (0.42, 0, 0.58, 1).
inline QEasingCurve KTEaseInEaseOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}
