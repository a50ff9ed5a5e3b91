/*
 * Builds the feedback view and shows it in a popup window. Three pill buttons, each made once and
 * tagged with its code, are stacked in a container m_height tall, so that height must be set
 * before layoutViews or preferredSize run. presentAsPopover moves the view into a frameless
 * Qt::Popup window sized by preferredSize and keeps it on the screen; presses go to the weak
 * delegate, and the popup's hide event becomes popoverClosed.
 */
#include "KTFeedBackViewController.h"

#include "platform/KTPlacement.h"
#include "shell/KTBundle.h"
#include "shell/KTButtonCustom.h"
#include "shell/views/KTRoundedButton.h"
#include "shell/views/KTViewStyle.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace {

const char *const kTagProperty = "tag";

} // namespace

KTFeedBackViewController::KTFeedBackViewController() = default;

KTFeedBackViewController::~KTFeedBackViewController()
{
    // The popup has no parent widget, so it is deleted here.
    delete m_popover;
}

int KTFeedBackViewController::tagOf(const QWidget *button)
{
    // A widget without the property yields an invalid QVariant, whose toInt() is 0.
    return button ? button->property(kTagProperty).toInt() : 0;
}

QColor KTFeedBackViewController::colorOf(const QWidget *button)
{
    auto *rounded = qobject_cast<const KTRoundedButton *>(button);
    return rounded ? rounded->backgroundColor() : QColor();
}

QWidget *KTFeedBackViewController::containerView()
{
    if (!m_containerView) {
        m_containerView = new QWidget;
        m_containerView->setObjectName(QStringLiteral("containerView"));
    }
    return m_containerView;
}

KTRoundedButton *KTFeedBackViewController::makeButton(int tag, const QString &key, const QColor &color)
{
    auto *button = new KTRoundedButton;
    button->setProperty(kTagProperty, tag);
    button->setObjectName(key);
    button->setBackgroundColor(color);
    button->setCornerRadius(-1);
    button->setText(KTLocalizedString(key));
    connect(button, &QPushButton::clicked, this, [this, button] { feedBackAction(button); });
    return button;
}

KTRoundedButton *KTFeedBackViewController::btnGet()
{
    if (!m_btnGet)
        m_btnGet = makeButton(kGetIt, QStringLiteral("FEEDBACK_GET_IT"), QColor(2, 193, 94));
    return m_btnGet;
}

KTRoundedButton *KTFeedBackViewController::btnDontGet()
{
    if (!m_btnDontGet)
        m_btnDontGet = makeButton(kDontGetIt, QStringLiteral("FEEDBACK_DONT_GET_IT"), QColor(255, 97, 97));
    return m_btnDontGet;
}

KTRoundedButton *KTFeedBackViewController::btnInternetLag()
{
    if (!m_btnInternetLag)
        m_btnInternetLag = makeButton(kInternetLag, QStringLiteral("FEEDBACK_INTERNET_LAG"), QColor(12, 190, 255));
    return m_btnInternetLag;
}

void KTFeedBackViewController::placeButton(KTRoundedButton *button, double centreFactor)
{
    const double h = m_height;
    button->setParent(containerView());
    KTPlacement::place(button, [h, centreFactor](const QSize &c) {
        // In units of h / 23, with h = 230: spacer 20, button height 50; centre factors 9/46, 1/2
        // and 37/46 put the buttons at 20-70, 90-140 and 160-210, so the margins and gaps all
        // equal the spacer.
        const double spacer = 2.0 / 23 * h;
        const double buttonHeight = 5.0 / 23 * h;
        const double centreY = centreFactor * h;
        return QRectF(spacer, centreY - buttonHeight / 2, c.width() - 2 * spacer, buttonHeight).toRect();
    });
    const double buttonHeight = 5.0 / 23 * h;
    // The title font is half the button height, the same size preferredSize measures with.
    KTButtonCustom::setTitle(button, button->text(), KTViewStyle::systemFont(buttonHeight / 2), Qt::white);
    button->show();
}

void KTFeedBackViewController::layoutViews()
{
    KTBaseViewController::layoutViews();
    QWidget *container = containerView();
    container->setParent(contentView());
    const double h = m_height;
    KTPlacement::place(container, [h](const QSize &c) { return QRect(0, 0, c.width(), int(std::lround(h))); });
    container->show();
    // Top to bottom: got it, didn't get it, connection lags.
    placeButton(btnDontGet(), 0.5);
    placeButton(btnGet(), 9.0 / 46);
    placeButton(btnInternetLag(), 37.0 / 46);
}

QSize KTFeedBackViewController::preferredSize()
{
    const double buttonHeight = 5.0 / 23 * m_height;
    int widest = 0;
    for (KTRoundedButton *button : {btnGet(), btnDontGet(), btnInternetLag()}) {
        const QFontMetrics metrics(KTViewStyle::systemFont(buttonHeight / 2));
        // A button's natural width: its title and a little more than its height.
        const int natural = metrics.horizontalAdvance(button->text()) + int(std::lround(buttonHeight / 1.14)) + 16;
        widest = std::max(widest, natural);
    }
    // Room for both side spacers, round(4 / 23 * h): 40 for h = 230.
    const int spacers = int(std::lround(2 * 2.0 / 23 * m_height));
    return {widest + spacers, int(std::lround(m_height))};
}

void KTFeedBackViewController::feedBackAction(KTRoundedButton *sender)
{
    // If the delegate is gone, the press is ignored.
    if (auto *d = m_delegate.get())
        d->feedBack(sender);
}

void KTFeedBackViewController::presentAsPopover(QWidget *anchor)
{
    const QSize size = preferredSize();
    // Made once and reused; as a Qt::Popup it hides itself on a click outside, which the event
    // filter turns into popoverClosed.
    if (!m_popover) {
        m_popover = new QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint);
        m_popover->setObjectName(QStringLiteral("feedbackPopover"));
        m_popover->setAttribute(Qt::WA_TranslucentBackground);
        m_popover->installEventFilter(this);
    }
    m_popover->setFixedSize(size);
    QWidget *content = view();
    // Reparented only the first time, but resized on each call, since preferredSize follows
    // m_height.
    if (content->parentWidget() != m_popover) {
        content->setParent(m_popover);
        content->move(0, 0);
    }
    content->resize(size);
    content->show();

    QPoint topLeft;
    QScreen *screen = anchor ? anchor->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (anchor) {
        const QPoint below = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
        topLeft = QPoint(below.x() - size.width() / 2, below.y());
        // availableGeometry().bottom() is inclusive, hence the + 1; with no room below, the popup
        // goes above the anchor's top edge.
        if (screen && topLeft.y() + size.height() > screen->availableGeometry().bottom() + 1)
            topLeft.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - size.height());
    }
    if (screen) {
        const QRect area = screen->availableGeometry();
        // std::max keeps the upper bound at least the lower one when the popup is larger than the
        // area, as std::clamp needs; without an anchor, topLeft starts at (0, 0) and lands at the
        // area's top-left corner.
        topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
        topLeft.setY(std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    }
    m_popover->move(topLeft);
    m_popover->show();
}

bool KTFeedBackViewController::isPopoverShown() const
{
    return m_popover && m_popover->isVisible();
}

void KTFeedBackViewController::closePopover()
{
    if (m_popover)
        m_popover->hide();
}

bool KTFeedBackViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Hide comes both from closePopover and from Qt closing the popup on an outside click, so each
    // close is reported; the event still goes on to the base filter.
    if (watched == m_popover && event->type() == QEvent::Hide)
        emit popoverClosed();
    return KTBaseViewController::eventFilter(watched, event);
}
