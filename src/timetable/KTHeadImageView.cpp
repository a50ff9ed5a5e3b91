/*
 * Paints the label's pixmap clipped to a rounded rectangle over a fill colour, then strokes an
 * optional border ring. Each setter stores its value and asks for a repaint.
 */
#include "KTHeadImageView.h"

#include <QPainter>
#include <QPainterPath>

KTHeadImageView::KTHeadImageView(QWidget *parent) : QLabel(parent)
{
    setScaledContents(true);
}

void KTHeadImageView::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void KTHeadImageView::setBorder(const QColor &color, qreal width)
{
    m_borderColor = color;
    m_borderWidth = width;
    update();
}

void KTHeadImageView::setCornerRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void KTHeadImageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    // Clipping trims the picture's corners to the rounded shape.
    p.setClipPath(shape);
    p.fillPath(shape, m_background);
    const QPixmap picture = pixmap();
    if (!picture.isNull())
        p.drawPixmap(rect(), picture);
    if (m_borderWidth > 0) {
        // The ring lies inside the edge, as a layer's border does.
        const qreal inset = m_borderWidth / 2;
        const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        const qreal radius = std::max<qreal>(0, m_radius - inset);
        // Clipping is turned off so the outer half of the stroke is not cut by the fill shape.
        p.setClipping(false);
        p.setPen(QPen(m_borderColor, m_borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(ring, radius, radius);
    }
}
