/*
 * Takes frames from its own QVideoSink and keeps only the latest one. It turns that frame into an
 * image lazily in paintEvent, then draws it letterboxed on black.
 */
#include "KTVideoSurface.h"

#include <FrameImage/FrameImage.h>

#include <QPainter>
#include <QVideoFrame>

KTVideoSurface::KTVideoSurface(QWidget *parent) : QWidget(parent), m_sink(new QVideoSink(this))
{
    // The widget paints all of itself, starting with black, so Qt need not fill a background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        m_frame = frame;
        // Clearing the old picture marks the new frame as not yet converted; the conversion waits
        // for the next paint.
        m_picture = QImage();
        update();
    });
}

void KTVideoSurface::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (m_picture.isNull() && m_frame.isValid()) {
        m_picture = FrameImage::toImage(m_frame);
        ++m_picturesMade;
    }
    if (m_picture.isNull())
        return;
    const QSize size = m_picture.size().scaled(this->size(), Qt::KeepAspectRatio);
    // For example, a 1920x1080 picture in a 400x300 widget scales to 400x225, placed at (0, 37).
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_picture);
}
