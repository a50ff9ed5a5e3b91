#include "KTQImageView.h"

#include "platform/KTImageLoader.h"

#include <QPainter>
#include <QPainterPath>

KTQImageView::KTQImageView(const QUrl &url, QWidget *parent) : KTQClickableView(parent), m_url(url)
{
    if (m_url.isLocalFile()) {
        setPicture(QImage(m_url.toLocalFile()));
    } else if (m_url.isValid() && !m_url.isEmpty()) {
        KTImageLoader::sharedInstance().loadImage(m_url, this, [this](const QPixmap &pixmap) {
            setPicture(pixmap.toImage());
        });
    }
}

bool KTQImageView::sameData(const KTQImageView *other) const
{
    return other && !m_data.isEmpty() && m_data == other->m_data;
}

void KTQImageView::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

void KTQImageView::setPicture(const QImage &image)
{
    if (image.isNull())
        return;
    m_image = image;
    // The decoded pixels, so one picture saved under two names or formats compares equal.
    const QImage canonical = image.convertToFormat(QImage::Format_ARGB32);
    m_data = QByteArray(reinterpret_cast<const char *>(canonical.constBits()), canonical.sizeInBytes());
    m_data.prepend(QByteArray::number(canonical.width()) + 'x' + QByteArray::number(canonical.height()) + ':');
    update();
    emit imageLoaded();
}

QVariantMap KTQImageView::displayInfo() const
{
    return {{QStringLiteral("url"), m_url.toString(QUrl::FullyEncoded)}, {QStringLiteral("type"), 0}};
}

void KTQImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_cornerRadius > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
        painter.setClipPath(outline);
    }
    if (!m_image.isNull()) {
        const QSize target = m_image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRect source((target.width() - width()) / 2, (target.height() - height()) / 2, width(), height());
        const double scale = double(m_image.width()) / qMax(1, target.width());
        painter.drawImage(rect(), m_image,
                          QRectF(source.x() * scale, source.y() * scale, source.width() * scale,
                                 source.height() * scale));
    }
    if (borderWidth() > 0) {
        painter.setPen(QPen(borderColor(), borderWidth()));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_cornerRadius, m_cornerRadius);
    }
}
