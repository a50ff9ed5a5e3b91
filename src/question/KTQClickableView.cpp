/*
 * A widget base that draws a one-pixel hover border through setBorder and, on each press, starts a
 * single-shot timer that runs postDisplayNoti. A new press restarts the timer, so a burst of quick
 * presses posts once. Subclasses supply displayInfo, and nothing is posted when its "url" is
 * empty.
 */
#include "KTQClickableView.h"

#include "platform/KTNotificationCenter.h"
#include "question/KTQuestionNotifications.h"

#include <QMouseEvent>

namespace {
constexpr int kPostDelayMs = 250;
const QColor kHoverBorder(49, 204, 172);
} // namespace

KTQClickableView::KTQClickableView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    // A single shot that mousePressEvent restarts: presses at 0 ms and 150 ms give one post, at
    // 400 ms.
    m_postTimer.setSingleShot(true);
    m_postTimer.setInterval(kPostDelayMs);
    connect(&m_postTimer, &QTimer::timeout, this, &KTQClickableView::postDisplayNoti);
}

void KTQClickableView::postDisplayNoti()
{
    const QVariantMap info = displayInfo();
    // An item stored without an address has nothing to open.
    if (info.value(QStringLiteral("url")).toString().isEmpty())
        return;
    KTNotificationCenter::defaultCenter().post(kNotification_qDisplay, {}, info);
}

void KTQClickableView::setBorder(int width, const QColor &color)
{
    m_borderWidth = width;
    m_borderColor = color;
    update();
}

void KTQClickableView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    m_postTimer.start();
}

void KTQClickableView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void KTQClickableView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setBorder(1, kHoverBorder);
}

void KTQClickableView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // Only the width goes back to 0; the colour from the last setBorder is kept.
    setBorder(0, m_borderColor);
}
