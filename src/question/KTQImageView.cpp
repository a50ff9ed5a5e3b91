/*
 * Keeps a thumbnail-sized copy of a local or web picture and paints it cropped to cover the view,
 * with optional rounded corners and the base class's hover border. A local file is decoded reduced
 * in the constructor. A web picture arrives through KTImageLoader's callback, which also stores
 * the digest of the fetched bytes. For a local file, data() computes the digest once it is first
 * asked for, and sameData compares digests.
 */
#include "KTQImageView.h"

#include "platform/KTImageLoader.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace {
const QSize kKept(KTQImageView::kKeptSide, KTQImageView::kKeptSide);

QImage reduced(const QImage &image)
{
    // A picture with either side at or below 320 cannot shrink and still cover the square, so it
    // is returned as is; otherwise 4000x3000, for example, becomes 426x320.
    if (image.width() <= kKept.width() || image.height() <= kKept.height())
        return image;
    return image.scaled(image.size().scaled(kKept, Qt::KeepAspectRatioByExpanding), Qt::IgnoreAspectRatio,
                        Qt::SmoothTransformation);
}

// Decodes the file straight to the kept size where the format allows (JPEG does), so a large
// photo is never held whole.
QImage readReduced(const QString &path)
{
    QImageReader reader(path);
    const QSize full = reader.size();
    // Only ever shrinks: when the size is unknown or small, the reader decodes at full size and
    // reduced() decides.
    if (full.isValid() && full.width() > kKept.width() && full.height() > kKept.height())
        reader.setScaledSize(full.scaled(kKept, Qt::KeepAspectRatioByExpanding));
    return reduced(reader.read());
}
} // namespace

KTQImageView::KTQImageView(const QUrl &url, QWidget *parent) : KTQClickableView(parent), m_url(url)
{
    if (m_url.isLocalFile()) {
        setPicture(readReduced(m_url.toLocalFile()));
    } else if (m_url.isValid() && !m_url.isEmpty()) {
        KTImageLoader::sharedInstance().loadImage(m_url, this, [this](const QPixmap &pixmap) {
            if (pixmap.isNull())
                return;
            // The digest of the bytes fetched, which equals that of the file they were uploaded from.
            m_data = KTImageLoader::sharedInstance().digestOf(m_url);
            setPicture(reduced(pixmap.toImage()));
        });
    }
}

QByteArray KTQImageView::fileDigest(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result();
}

QByteArray KTQImageView::data() const
{
    // The file is hashed at most once, and only after a picture is shown; while the picture is
    // missing the digest stays empty and is tried again on the next call.
    if (!m_fileDigested && m_url.isLocalFile() && !m_image.isNull()) {
        m_fileDigested = true;
        m_data = fileDigest(m_url);
    }
    return m_data;
}

bool KTQImageView::sameData(const KTQImageView *other) const
{
    // Two empty digests would compare equal, so an empty one never counts as a match.
    return other && !data().isEmpty() && data() == other->data();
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
        // Cover crop: a 426x320 image in a 100x100 view gives target 133x100 and centred source
        // (16, 0, 100, 100); scale 426/133 maps that to about (51, 0, 320, 320) in the image.
        const QSize target = m_image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRect source((target.width() - width()) / 2, (target.height() - height()) / 2, width(), height());
        const double scale = double(m_image.width()) / qMax(1, target.width());
        painter.drawImage(rect(), m_image,
                          QRectF(source.x() * scale, source.y() * scale, source.width() * scale,
                                 source.height() * scale));
    }
    if (borderWidth() > 0) {
        painter.setPen(QPen(borderColor(), borderWidth()));
        // The half-pixel inset keeps the 1-pixel pen wholly inside the widget, so the edge does
        // not cut it in half.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_cornerRadius, m_cornerRadius);
    }
}
