/*
 * Paints a button as a pill in its fill colour, with its text centred in the palette's button-text
 * colour.
 */
#include "KTTimetableButton.h"

#include <QPainter>

KTTimetableButton::KTTimetableButton(QWidget *parent)
    : KTButton(parent)
{
}

void KTTimetableButton::setFillColor(const QColor &color)
{
    m_fill = color;
    update();
}

QColor KTTimetableButton::titleColor() const
{
    return palette().color(QPalette::Active, QPalette::ButtonText);
}

void KTTimetableButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the one-pixel border falls on pixel centres and is not cut off at
    // the edges.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = r.height() / 2.0;
    p.setPen(QPen(m_fill, 1));
    p.setBrush(m_fill);
    p.drawRoundedRect(r, radius, radius);
    p.setFont(font());
    p.setPen(titleColor());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}
