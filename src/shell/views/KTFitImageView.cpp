#include "KTFitImageView.h"

#include "shell/KTImage.h"

#include <QImageReader>
#include <QPainter>

KTFitImageView::KTFitImageView(const QString &imageName, QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setImageName(imageName);
}

void KTFitImageView::setImageName(const QString &imageName)
{
    m_imageName = imageName;
    // Read from the file: asking a vector icon for its size renders it at the size asked.
    m_naturalSize = QImageReader(KTImage::path(imageName)).size();
    update();
}

QRect KTFitImageView::pictureRect() const
{
    if (m_naturalSize.isEmpty() || width() <= 0 || height() <= 0)
        return {};
    const QSize fitted = m_naturalSize.scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void KTFitImageView::paintEvent(QPaintEvent *)
{
    const QRect target = pictureRect();
    if (target.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    KTImage::draw(&p, target, m_imageName);
}
