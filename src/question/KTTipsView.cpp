/*
 * Draws and runs the tip overlay. showTip either reuses the open tip, swapping its texts and
 * restarting the single-shot 3 s timer, or builds a new overlay filling the current content
 * controller's view. closeTip is the only way out, reached from the timer or from a press on the
 * dimmed area. The m_open flag makes later calls do nothing, so closed is emitted once before the
 * widget is scheduled for deletion.
 */
#include "KTTipsView.h"

#include "platform/KTPlacement.h"
#include "shell/KTBaseViewController.h"
#include "shell/KTCurrentWindow.h"
#include "shell/views/KTViewStyle.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kCloseMs = 3000;
const QColor kCardText(98, 62, 24);
// Holds the tip last shown; as a QPointer it reads null once that tip is deleted, whether by
// closeTip or together with its window.
QPointer<KTTipsView> s_current;
} // namespace

KTTipsInfoView::KTTipsInfoView(const QString &tips, const QString &info, QWidget *parent) : QWidget(parent)
{
    m_txtTips = new QLabel(tips, this);
    m_txtTips->setFont(KTViewStyle::systemFont(15, true));
    m_txtInfo = new QLabel(info, this);
    m_txtInfo->setFont(KTViewStyle::systemFont(13, true));
    m_txtInfo->setWordWrap(true);
    for (QLabel *label : {m_txtTips, m_txtInfo}) {
        label->setAlignment(Qt::AlignCenter);
        KTViewStyle::setTextColor(label, kCardText);
        // Presses on the labels fall through to the card, whose own handler keeps them from
        // closing the tip.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void KTTipsInfoView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Inset by 3 px, half of the 6 px pen, so the border stroke is drawn entirely inside the
    // widget.
    path.addRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 18, 18);
    painter.fillPath(path, QColor(254, 251, 238));
    painter.setPen(QPen(QColor(252, 225, 111), 6));
    painter.drawPath(path);
}

void KTTipsInfoView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The title is centred at 0.3 of the height and the text at 0.6, with the text 15 px in from
    // each side; on a 200 px card that is y 60 and y 120.
    const int centreY = height() / 2;
    const QSize tips = m_txtTips->sizeHint();
    m_txtTips->setGeometry((width() - tips.width()) / 2, int(centreY * 0.6) - tips.height() / 2, tips.width(),
                           tips.height());
    const int infoWidth = qMax(0, width() - 30);
    const int infoHeight = m_txtInfo->heightForWidth(infoWidth);
    m_txtInfo->setGeometry(15, int(centreY * 1.2) - infoHeight / 2, infoWidth, infoHeight);
}

// Accepting keeps Qt from passing the press up to the overlay, whose handler would close the tip.
void KTTipsInfoView::mousePressEvent(QMouseEvent *event)
{
    // A press on the card leaves the tip open.
    event->accept();
}

KTTipsView::KTTipsView(const QString &tips, const QString &info, QWidget *parent) : QWidget(parent)
{
    m_tipsInfoView = new KTTipsInfoView(tips, info, this);
    m_closeTimer.setSingleShot(true);
    m_closeTimer.setInterval(kCloseMs);
    connect(&m_closeTimer, &QTimer::timeout, this, &KTTipsView::closeTip);
}

KTTipsView *KTTipsView::current()
{
    return s_current.data();
}

KTTipsView *KTTipsView::showTip(const QString &tips, const QString &info)
{
    // A tip closed but not yet deleted can still be current, so isOpen, not the pointer, decides
    // whether it is reused.
    if (KTTipsView *open = current(); open && open->isOpen()) {
        open->m_tipsInfoView->txtTips()->setText(tips);
        open->m_tipsInfoView->txtInfo()->setText(info);
        // Restarting the single-shot timer gives the new texts a full 3 s.
        open->m_closeTimer.start();
        return open;
    }
    KTBaseViewController *controller = KTCurrentWindow::contentViewController();
    if (!controller)
        return nullptr;
    auto *tip = new KTTipsView(tips, info, controller->view());
    // It covers the content, also when the window is resized while it shows.
    KTPlacement::place(tip, KTPlacement::fill());
    tip->raise();
    tip->show();
    tip->setFocus();
    // Set only once the overlay is shown; until then closeTip does nothing.
    tip->m_open = true;
    s_current = tip;
    tip->m_closeTimer.start();
    return tip;
}

void KTTipsView::closeTip()
{
    // Makes any later call a no-op, so hide, closed and deleteLater happen once.
    if (!m_open)
        return;
    m_open = false;
    m_closeTimer.stop();
    hide();
    emit closed();
    deleteLater();
}

void KTTipsView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Black at alpha 153, that is 0.6 of 255, dims the content behind the card.
    painter.fillRect(rect(), QColor(0, 0, 0, int(0.6 * 255)));
}

void KTTipsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The card keeps a fixed aspect and scales with the overlay height: at 1080 px it is 199 px
    // high and 377 px wide, centred.
    const int cardHeight = int(height() * 0.185185);
    const int cardWidth = int(cardHeight * 1.898551);
    m_tipsInfoView->setGeometry((width() - cardWidth) / 2, (height() - cardHeight) / 2, cardWidth, cardHeight);
}

void KTTipsView::mousePressEvent(QMouseEvent *event)
{
    // Accepted, so the press that closes the tip does not also reach the screen under it.
    event->accept();
    closeTip();
}
