/*
 * Paints a label's pixmap inside a rounded outline: the background colour and the stretched
 * picture are clipped to a rounded rectangle, then a ring is stroked, unclipped, inset by half its
 * width. Each setter stores its value and schedules a repaint. The radius is read at paint time,
 * so a circular view follows its current height.
 */
#include "KTRoundImageView.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

KTRoundImageView::KTRoundImageView(QWidget *parent)
    : QLabel(parent)
{
    setScaledContents(true);
}

void KTRoundImageView::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void KTRoundImageView::setBorder(const QColor &color, qreal width)
{
    m_borderColor = color;
    m_borderWidth = width;
    update();
}

qreal KTRoundImageView::cornerRadius() const
{
    return m_circular ? height() / 2.0 : m_radius;
}

void KTRoundImageView::setCornerRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void KTRoundImageView::setCircular(bool circular)
{
    m_circular = circular;
    update();
}

void KTRoundImageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal radius = cornerRadius();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    p.setClipPath(shape);
    // A fully clear background is skipped, so only the picture shows inside the clip.
    if (m_background.alpha() > 0)
        p.fillPath(shape, m_background);
    const QPixmap picture = pixmap();
    if (!picture.isNull())
        p.drawPixmap(rect(), picture);
    if (m_borderWidth > 0) {
        // The ring lies inside the edge, as a layer's border does.
        const qreal inset = m_borderWidth / 2;
        const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        // Clipping is switched off so the clip path does not trim the ring's antialiased outer
        // edge.
        p.setClipping(false);
        p.setPen(QPen(m_borderColor, m_borderWidth));
        p.setBrush(Qt::NoBrush);
        // The ring's radius shrinks by the inset so it follows the clip outline. For example,
        // radius 20 and width 4 give a rectangle inset by 2 and a radius of 18; the radius is
        // clamped at 0 when the inset exceeds it.
        p.drawRoundedRect(ring, std::max<qreal>(0, radius - inset), std::max<qreal>(0, radius - inset));
    }
}
