/*
 * Shows one picked picture as a rounded thumbnail and, after a left click, posts a display
 * notification once a short single-shot delay has passed. The constructor reads the file once. It
 * keeps both the image and a byte key of its pixels that callers compare to spot duplicates.
 */
#include "KTFbImageView.h"

#include "platform/KTNotificationCenter.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

KTFbImageView *makeFeedbackThumbnail(const QUrl &url, QWidget *parent)
{
    return new KTFbImageView(url, parent);
}

KTFbImageView::KTFbImageView(const QUrl &url, QWidget *parent)
    : QWidget(parent), m_url(url), m_displayTimer(new QTimer(this))
{
    QImageReader reader(url.toLocalFile());
    // Applies the file's orientation tag, so the thumbnail and its pixel key match the picture as
    // it is seen.
    reader.setAutoTransform(true);
    m_image = reader.read();
    if (!m_image.isNull()) {
        // The key is "WxH:" followed by the raw ARGB32 bytes, so the same pixels in two files or
        // formats give equal keys; an unreadable file leaves the key empty.
        const QImage pixels = m_image.convertToFormat(QImage::Format_ARGB32);
        m_data = QByteArray::number(pixels.width()) + 'x' + QByteArray::number(pixels.height()) + ':'
            + QByteArray(reinterpret_cast<const char *>(pixels.constBits()), pixels.sizeInBytes());
    }
    m_displayTimer->setSingleShot(true);
    m_displayTimer->setInterval(kDisplayDelayMs);
    connect(m_displayTimer, &QTimer::timeout, this, &KTFbImageView::postDisplayNoti);
    setCursor(Qt::PointingHandCursor);
}

void KTFbImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 6, 6);
    painter.setClipPath(clip);
    // Fill the view, keep the proportions, cut off the longer side.
    const QSize scaled = m_image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    painter.drawImage(target, m_image);
}

void KTFbImageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // start() restarts a running timer, so rapid clicks post only once, 250 ms after the last one.
    m_displayTimer->start();
    event->accept();
}

void KTFbImageView::postDisplayNoti()
{
    if (m_url.isEmpty())
        return;
    // The url goes out fully percent-encoded, under the key "url", with type 0.
    KTNotificationCenter::defaultCenter().post(QStringLiteral("kNotification_qDisplay"), {},
                                               {{QStringLiteral("url"), m_url.toString(QUrl::FullyEncoded)},
                                                {QStringLiteral("type"), 0}});
}
