/*
 * Paints a widget as one filled rounded rectangle with an optional border; each setter stores its
 * value and repaints. The radius follows the same rule as KTRoundedButton: below 0 it is half the
 * height, and it is always capped at half the height.
 */
#include "KTRoundedView.h"

#include <QPainter>
#include <algorithm>

KTRoundedView::KTRoundedView(const QColor &background, QWidget *parent)
    : QWidget(parent), m_background(background)
{
}

void KTRoundedView::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void KTRoundedView::setBorder(const QColor &color, int width)
{
    m_borderColor = color;
    m_borderWidth = width;
    update();
}

double KTRoundedView::cornerRadius() const
{
    return m_cornerRadius < 0 ? height() / 2.0 : m_cornerRadius;
}

void KTRoundedView::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    update();
}

void KTRoundedView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The border lies inside the bounds, like a layer's border.
    const qreal half = m_borderWidth / 2.0;
    const QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
    // The radius shrinks by half the border width so the stroke's outer edge keeps the requested
    // curve. For a 40-high view with radius -1 and an 8-pixel border, the rect is inset by 4 and
    // drawn with radius 16.
    const qreal radius = std::max<qreal>(0, std::min<qreal>(cornerRadius(), height() / 2.0) - half);
    // A width of 0 or less draws no outline at all, only the fill.
    p.setPen(m_borderWidth > 0 ? QPen(m_borderColor, m_borderWidth) : QPen(Qt::NoPen));
    p.setBrush(m_background);
    p.drawRoundedRect(r, radius, radius);
}
