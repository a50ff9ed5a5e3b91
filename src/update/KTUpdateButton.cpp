/*
 * Paints a flat button itself: a rounded shape filled with the background colour and stroked with
 * the border, then the title centred on one line. Each setter stores its value and calls update(),
 * so the next paint uses it.
 */
#include "KTUpdateButton.h"

#include <QPainter>
#include <algorithm>

KTUpdateButton::KTUpdateButton(QWidget *parent)
    : KTButton(parent)
{
    setFlat(true);
}

void KTUpdateButton::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void KTUpdateButton::setCornerRadius(double radius)
{
    m_radius = radius;
    update();
}

void KTUpdateButton::setBorder(const QColor &color, int width)
{
    m_borderColor = color;
    m_borderWidth = width;
    update();
}

void KTUpdateButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double half = m_borderWidth / 2.0;
    // The rect is inset by half the pen width because the stroke is centred on the outline, so the
    // whole stroke stays inside the widget.
    const QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
    // The radius is capped at half the shorter side. A 96 by 36 button with a 1 px border gets a
    // 95 by 35 rect, so a radius of 18 becomes 17.5.
    const double radius = std::min({m_radius, r.width() / 2, r.height() / 2});
    p.setBrush(m_background);
    if (m_borderWidth > 0)
        p.setPen(QPen(m_borderColor, m_borderWidth));
    else
        p.setPen(Qt::NoPen);
    if (m_background.alpha() > 0 || m_borderWidth > 0)
        p.drawRoundedRect(r, radius, radius);
    if (!text().isEmpty()) {
        p.setFont(font());
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
}
