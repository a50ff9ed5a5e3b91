/*
 * Paints a tile's rounded background, switching its colour as the pointer enters or leaves and
 * repainting each time.
 */
#include "KTPreviewHoverView.h"

#include <QPainter>
#include <QPainterPath>

KTPreviewHoverView::KTPreviewHoverView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
}

void KTPreviewHoverView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_background = kHover;
    update();
}

void KTPreviewHoverView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_background = kNormal;
    update();
}

void KTPreviewHoverView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Radius 6 matches the badge's rounded corners in KTPreviewItem.
    path.addRoundedRect(QRectF(rect()), 6, 6);
    p.fillPath(path, m_background);
}
