/*
 * Draws a named picture at the largest proportional size that fits the view, centred; its natural
 * size is looked up whenever the name is set.
 */
#include "KTFitImageView.h"

#include "shell/KTImage.h"

#include <QPainter>

KTFitImageView::KTFitImageView(const QString &imageName, QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setImageName(imageName);
}

void KTFitImageView::setImageName(const QString &imageName)
{
    m_imageName = imageName;
    m_naturalSize = KTImage::naturalSize(imageName);
    update();
}

QRect KTFitImageView::pictureRect() const
{
    // With an unknown picture size or an empty view the rect is empty, and nothing is painted.
    if (m_naturalSize.isEmpty() || width() <= 0 || height() <= 0)
        return {};
    // For example, a 200x100 picture in a 300x300 view scales to 300x150 and is placed at (0, 75).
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
