/*
 * A widget that paints only a rounded rectangle in its background colour, and nothing when that
 * colour is fully transparent.
 */
#include "KTTimetableLayerView.h"

#include <QPainter>
#include <QPainterPath>

KTTimetableLayerView::KTTimetableLayerView(QWidget *parent)
    : QWidget(parent)
{
}

void KTTimetableLayerView::setBackgroundColor(const QColor &color)
{
    // Setting the same colour again causes no repaint.
    if (m_background == color)
        return;
    m_background = color;
    update();
}

void KTTimetableLayerView::setCornerRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void KTTimetableLayerView::setCircular(bool circular)
{
    m_circular = circular;
    update();
}

void KTTimetableLayerView::paintEvent(QPaintEvent *)
{
    if (m_background.alpha() == 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_background);
    // Worked out at paint time, so a circular view always follows its current height.
    const qreal radius = m_circular ? height() / 2.0 : m_radius;
    p.drawRoundedRect(QRectF(rect()), radius, radius);
}
