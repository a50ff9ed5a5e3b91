/*
 * A label that paints its own pixmap stretched over its whole area, on an optional background
 * colour. Both are clipped to a rounded shape when it is circular.
 */
#include "KTTimetableImageView.h"

#include <QPainter>
#include <QPainterPath>

KTTimetableImageView::KTTimetableImageView(QWidget *parent)
    : QLabel(parent)
{
    setScaledContents(true);
}

void KTTimetableImageView::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void KTTimetableImageView::setCircular(bool circular)
{
    m_circular = circular;
    update();
}

void KTTimetableImageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    // A radius of 0 gives a plain rectangle; a 40-high circular view gets radius 20, read at paint
    // time so it follows resizes.
    const qreal radius = m_circular ? height() / 2.0 : 0.0;
    clip.addRoundedRect(QRectF(rect()), radius, radius);
    p.setClipPath(clip);
    // A fully transparent background is not painted at all.
    if (m_background.alpha() > 0)
        p.fillRect(rect(), m_background);
    const QPixmap picture = pixmap();
    if (!picture.isNull())
        p.drawPixmap(rect(), picture);
}
