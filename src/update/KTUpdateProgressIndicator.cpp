/*
 * Paints a rounded, translucent white track and a solid white fill from the left whose width
 * follows the clamped value; each setter schedules a repaint.
 */
#include "KTUpdateProgressIndicator.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

KTUpdateProgressIndicator::KTUpdateProgressIndicator(QWidget *parent)
    : QWidget(parent)
{
}

void KTUpdateProgressIndicator::setDoubleValue(double value)
{
    // Values outside [min, max] are pinned: 150 with a maximum of 100 becomes 100.
    m_value = std::clamp(value, m_min, m_max);
    update();
}

void KTUpdateProgressIndicator::setCornerRadius(double radius)
{
    m_radius = radius;
    update();
}

int KTUpdateProgressIndicator::fillWidth() const
{
    // A zero or negative maximum gives no fill instead of a division by zero.
    if (m_max <= 0)
        return 0;
    // The fill ignores the minimum: a value of 37.5 with a maximum of 100 on a 200 px bar fills
    // floor(75.0) = 75 px.
    return std::clamp(int(std::floor(m_value / m_max * width())), 0, width());
}

void KTUpdateProgressIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    p.setPen(Qt::NoPen);
    p.fillPath(track, QColor(255, 255, 255, 102));
    // Clipping to the track rounds the fill's square left end to follow the track's corners.
    p.setClipPath(track);
    p.fillRect(QRect(0, 0, fillWidth(), height()), Qt::white);
}
