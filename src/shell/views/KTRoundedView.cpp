/*
 * Draws a widget as a filled outline with any subset of its corners rounded, plus a border inset
 * inside its edges, and can mask the widget, children included, to that outline. roundedPath
 * builds the vector outline used both for painting and for the mask. The mask is rebuilt when the
 * radius, the circular flag, the corner set or the size changes, but only while clipping is on.
 * roundedRegion builds the same shape separately, pixel row by pixel row, for callers that set a
 * mask themselves.
 */
#include "KTRoundedView.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

QPainterPath roundedPath(const QRectF &r, qreal radius, int corners)
{
    // The radius is capped at half the shorter side. A circular view of 40x100 asks for 50 but
    // rounds at 20.
    radius = std::min({radius, r.width() / 2, r.height() / 2});
    QPainterPath path;
    if (radius <= 0) {
        path.addRect(r);
        return path;
    }
    if (corners == KTRoundedView::AllCorners) {
        path.addRoundedRect(r, radius, radius);
        return path;
    }
    // Otherwise the outline runs clockwise from the top edge. Each flagged corner is a quarter arc
    // in its d-by-d box, and every other corner is a sharp point; arcTo draws a straight line to
    // the start of each arc, which forms the edges.
    const qreal d = 2 * radius;
    auto has = [corners](int c) { return (corners & c) != 0; };
    // The path starts past the top-left arc when that corner is rounded, so the last arc ends
    // exactly where the path began.
    path.moveTo(r.left() + (has(KTRoundedView::TopLeft) ? radius : 0), r.top());
    if (has(KTRoundedView::TopRight))
        path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
    else
        path.lineTo(r.topRight());
    if (has(KTRoundedView::BottomRight))
        path.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
    else
        path.lineTo(r.bottomRight());
    if (has(KTRoundedView::BottomLeft))
        path.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 270, -90);
    else
        path.lineTo(r.bottomLeft());
    if (has(KTRoundedView::TopLeft))
        path.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
    else
        path.lineTo(r.topLeft());
    path.closeSubpath();
    return path;
}

} // namespace

QRegion KTRoundedView::roundedRegion(const QSize &size, qreal radius, int corners)
{
    // The radius is capped at half of each side, then floored to whole pixels: 5.7 gives 5.
    const int r = qFloor(std::min({radius, size.width() / 2.0, size.height() / 2.0}));
    QRegion region(QRect(QPoint(0, 0), size));
    if (r <= 0 || corners == 0)
        return region;
    // Each pixel row of a corner loses what lies outside the quarter circle through its middle.
    for (int y = 0; y < r; ++y) {
        // dy is the distance from the circle's centre to the middle of row y. For example, with
        // r=4 and y=0, dy=3.5 and sqrt(16-12.25)=1.94, so the cut is round(2.06)=2 pixels from
        // each chosen corner of the top row.
        const double dy = r - y - 0.5;
        const int cut = qRound(r - std::sqrt(r * r - dy * dy));
        if (cut <= 0)
            continue;
        // The bottom corners use the same cuts, mirrored from the last row upward.
        const int top = y, bottom = size.height() - 1 - y;
        if (corners & TopLeft)
            region -= QRect(0, top, cut, 1);
        if (corners & TopRight)
            region -= QRect(size.width() - cut, top, cut, 1);
        if (corners & BottomLeft)
            region -= QRect(0, bottom, cut, 1);
        if (corners & BottomRight)
            region -= QRect(size.width() - cut, bottom, cut, 1);
    }
    return region;
}

KTRoundedView::KTRoundedView(QWidget *parent)
    : QWidget(parent)
{
}

KTRoundedView::KTRoundedView(const QColor &color, QWidget *parent)
    : QWidget(parent), m_background(color)
{
}

void KTRoundedView::setBackgroundColor(const QColor &color)
{
    // An equal colour skips the repaint.
    if (m_background == color)
        return;
    m_background = color;
    update();
}

qreal KTRoundedView::cornerRadius() const
{
    return m_circular ? height() / 2.0 : m_radius;
}

void KTRoundedView::setCornerRadius(qreal radius)
{
    m_radius = radius;
    updateMask();
    update();
}

void KTRoundedView::setCircular(bool circular)
{
    m_circular = circular;
    updateMask();
    update();
}

void KTRoundedView::setRoundedCorners(int corners)
{
    m_corners = corners;
    updateMask();
    update();
}

void KTRoundedView::setClipsChildren(bool clips)
{
    m_clipsChildren = clips;
    // Turning clipping off drops the mask at once; turning it on builds the mask from the current
    // size.
    if (clips)
        updateMask();
    else
        clearMask();
}

void KTRoundedView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The mask depends on the size, and a circular radius depends on the height, so every resize
    // rebuilds the mask.
    updateMask();
}

void KTRoundedView::updateMask()
{
    if (!m_clipsChildren)
        return;
    // The path is flattened to a polygon with integer points, so the mask's edge is pixel-sharp
    // and has no antialiasing.
    setMask(QRegion(roundedPath(rect(), cornerRadius(), m_corners).toFillPolygon().toPolygon()));
}

void KTRoundedView::setBorder(const QColor &color, int width)
{
    m_borderColor = color;
    m_borderWidth = width;
    update();
}

void KTRoundedView::paintEvent(QPaintEvent *)
{
    // Nothing is painted when the fill is fully clear and there is no border; children still paint
    // themselves.
    if (m_background.alpha() == 0 && m_borderWidth <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_background);
    const qreal radius = cornerRadius();
    p.drawPath(roundedPath(rect(), radius, m_corners));
    if (m_borderWidth > 0) {
        // The border lies inside the edges, as a layer's border does.
        const qreal half = m_borderWidth / 2.0;
        p.setPen(QPen(m_borderColor, m_borderWidth));
        p.setBrush(Qt::NoBrush);
        // The border's path is inset by half the pen width and its radius reduced by the same
        // amount, so the pen's outer edge lies on the fill's outline.
        p.drawPath(roundedPath(QRectF(rect()).adjusted(half, half, -half, -half), std::max<qreal>(0, radius - half),
                               m_corners));
    }
}
