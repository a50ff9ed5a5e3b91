/*
 * Draws a named picture as wide as the view, its height kept proportional, against the top edge
 * or, with AlignBottom, the bottom edge; the natural size is read once, at construction.
 */
#include "KTPictureView.h"

#include "shell/KTImage.h"

#include <QPainter>
#include <cmath>

KTPictureView::KTPictureView(const QString &imageName, Qt::Alignment alignment, QWidget *parent)
    : QWidget(parent), m_imageName(imageName), m_alignment(alignment)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_naturalSize = KTImage::naturalSize(imageName);
}

QRect KTPictureView::pictureRect() const
{
    const QSize natural = m_naturalSize;
    if (natural.isEmpty())
        return {};
    // A 400x200 picture in a 300-wide view gets a height of 150.
    const int height = int(std::lround(double(width()) * natural.height() / natural.width()));
    // A picture taller than the view gets a negative top here, which cuts off its upper part.
    const int top = (m_alignment & Qt::AlignBottom) ? this->height() - height : 0;
    return QRect(0, top, width(), height);
}

void KTPictureView::paintEvent(QPaintEvent *)
{
    const QRect target = pictureRect();
    if (target.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    KTImage::draw(&p, target, m_imageName);
}
