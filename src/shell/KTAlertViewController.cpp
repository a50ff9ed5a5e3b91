/*
 * Shows an alert card over the current window's content: a title, a wrapped message and a confirm
 * button, plus a cancel button when the type is 1, on a dimmed backdrop whose shield swallows
 * outside clicks. Each view is made lazily by its getter. layoutViews gives the views their
 * parents and places them by rules proportional to the card, and viewWillLayout then sizes fonts
 * from the card's height, shrinking the message until it fits. show presents the alert through the
 * current content controller with overlay fades. Confirm and cancel start the dismissal once and
 * only then tell the delegate.
 */
#include "KTAlertViewController.h"

#include "KTBundle.h"
#include "KTButton.h"
#include "KTButtonCustom.h"
#include "KTCurrentWindow.h"
#include "KTImage.h"
#include "platform/KTFade.h"
#include "platform/KTOverlay.h"
#include "platform/KTPlacement.h"
#include "shell/views/KTLabel.h"
#include "shell/views/KTViewStyle.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <climits>
#include <cmath>

namespace {

const QColor kTextColor(98, 62, 24);
const QColor kCardColor(254, 251, 238);
const QColor kCardBorder(252, 225, 111);
constexpr int kBorderWidth = 6;
// The outer radius of the card; the path is drawn with half the border width taken off it.
constexpr int kCornerRadius = 18;
constexpr int kSmallestMessagePx = 9;

class KTAlertCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The rectangle is inset by half the border width because the pen is centred on the path; the
    // radius shrinks by the same amount, so the stroke's outer edge keeps kCornerRadius. With a
    // border of 6 the inset is 3 and the radius drawn is 15.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal half = kBorderWidth / 2.0;
        const QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
        p.setPen(QPen(kCardBorder, kBorderWidth));
        p.setBrush(kCardColor);
        p.drawRoundedRect(r, kCornerRadius - half, kCornerRadius - half);
    }
};

using KTViewStyle::systemFont;

} // namespace

// The setters create the labels now, through their getters; a type of 1 later adds the cancel
// button.
KTAlertViewController::KTAlertViewController(const QString &title, const QString &subTitle, unsigned type)
    : m_type(type)
{
    titleTextField()->setText(title);
    subTitleTextField()->setText(subTitle);
}

// Reading each member directly rather than through its getter means a view that was never made is
// not created here only to be deleted.
KTAlertViewController::~KTAlertViewController()
{
    // Views are built on first use but find their parents only in the layout, which an alert
    // that was never presented (no window) has not had; nothing else would delete them. Each
    // pointer is read anew, as deleting the card deletes whatever it already holds.
    const auto deleteUnplaced = [](QWidget *view) {
        if (view && !view->parentWidget())
            delete view;
    };
    deleteUnplaced(m_titleTextField);
    deleteUnplaced(m_subTitleTextField);
    deleteUnplaced(m_confirmButton);
    deleteUnplaced(m_cancelButton);
    deleteUnplaced(m_containerView);
}

QWidget *KTAlertViewController::containerView()
{
    if (!m_containerView)
        m_containerView = new KTAlertCard;
    return m_containerView;
}

QLabel *KTAlertViewController::titleTextField()
{
    if (!m_titleTextField) {
        // The label's own starting text, which the constructor replaces with the given title.
        m_titleTextField = new KTLabel(QStringLiteral("退出"));
        // A starting size only; viewWillLayout replaces it once the card has a height.
        m_titleTextField->setFont(systemFont(15, true));
        KTViewStyle::setTextColor(m_titleTextField, kTextColor);
        m_titleTextField->setAlignment(Qt::AlignCenter);
    }
    return m_titleTextField;
}

QLabel *KTAlertViewController::subTitleTextField()
{
    if (!m_subTitleTextField) {
        m_subTitleTextField = new KTLabel;
        m_subTitleTextField->setFont(systemFont(13, false));
        KTViewStyle::setTextColor(m_subTitleTextField, kTextColor);
        m_subTitleTextField->setWordWrap(true);
        m_subTitleTextField->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    return m_subTitleTextField;
}

KTButton *KTAlertViewController::confirmButton()
{
    if (!m_confirmButton) {
        m_confirmButton = new KTButton;
        m_confirmButton->setFlat(true);
        m_confirmButton->setImage(KTImage::named(QStringLiteral("image_alert_confirm_normal")));
        connect(m_confirmButton, &QAbstractButton::clicked, this, &KTAlertViewController::e__confirm);
    }
    return m_confirmButton;
}

KTButton *KTAlertViewController::cancelButton()
{
    if (!m_cancelButton) {
        m_cancelButton = new KTButton;
        m_cancelButton->setFlat(true);
        m_cancelButton->setImage(KTImage::named(QStringLiteral("image_alert_cancel_normal")));
        connect(m_cancelButton, &QAbstractButton::clicked, this, &KTAlertViewController::e__cancel);
    }
    return m_cancelButton;
}

void KTAlertViewController::layoutViews()
{
    KTBaseViewController::layoutViews();
    QWidget *content = contentView();
    content->setAutoFillBackground(true);
    QPalette pal = content->palette();
    // The content is filled with black at alpha int(0.4 * 255) = 102, dimming the window beneath.
    pal.setColor(QPalette::Window, QColor(0, 0, 0, int(0.4 * 255)));
    content->setPalette(pal);

    // Takes every click outside the card, so nothing underneath hears it.
    if (!m_shield) {
        auto *shield = new KTButton(content);
        shield->setFlat(true);
        shield->setObjectName(QStringLiteral("KTAlertClickShield"));
        m_shield = shield;
    }
    KTPlacement::place(m_shield, KTPlacement::fill());

    QWidget *card = containerView();
    card->setParent(content);
    // The card is 8/27 of the content's height, with its width set from its own height at 484:276.
    // For content 810 high the card is 240 high and about 421 wide.
    KTPlacement::place(card, KTRule().heightOf(8.0 / 27.0).widthByOwnHeight(484.0 / 276.0).centre());

    titleTextField()->setParent(card);
    KTPlacement::place(titleTextField(), KTRule().centreX().top(0.12));

    subTitleTextField()->setParent(card);
    KTPlacement::place(subTitleTextField(), KTRule().widthOf(0.68).maxHeightOf(0.4).centreX().top(0.30));

    confirmButton()->setParent(card);
    // Two buttons sit side by side at the same height, cancel on the left; a single confirm button
    // is wider and centred instead.
    if (m_type == 1) {
        cancelButton()->setParent(card);
        KTPlacement::place(cancelButton(), KTRule().heightOf(0.16).widthByOwnHeight(3.8).left(0.14).top(0.70));
        KTPlacement::place(confirmButton(), KTRule().heightOf(0.16).widthByOwnHeight(3.8).left(0.52).top(0.70));
    } else {
        KTPlacement::place(confirmButton(), KTRule().heightOf(0.16).widthByOwnHeight(5.4).centreX().top(0.70));
    }
    m_shield->show();
    card->show();
    // Keeps the card above the shield, so its buttons get the clicks rather than the shield.
    card->raise();
    // Fonts before the first pass, so the first sizes are already near their final ones.
    viewWillLayout();
}

void KTAlertViewController::viewWillLayout()
{
    // Nothing is sized until the card exists and has a height; before its first placement the
    // height is still 0.
    KTBaseViewController::viewWillLayout();
    if (!m_containerView)
        return;
    const int cardHeight = m_containerView->height();
    if (cardHeight <= 0)
        return;
    // Font sizes follow the card: a card 240 high gives the title about 20.6 and the message about
    // 18.2 to start with.
    titleTextField()->setFont(systemFont(cardHeight * 0.086, true));
    // A message longer than its box has room for at that size (a long homework title, a
    // wordier language) is set smaller until it fits rather than cut off.
    QFont message = systemFont(cardHeight * 0.076, false);
    // The box and the room match the message's placement rule (0.68 of the width, at most 0.4 of
    // the height), so the measured text and the placed label agree. The size drops one pixel at a
    // time and stops at 9 even if the text still does not fit.
    const QRect box(0, 0, int(m_containerView->width() * 0.68), INT_MAX);
    const int roomHeight = int(cardHeight * 0.4);
    while (message.pixelSize() > kSmallestMessagePx
           && QFontMetrics(message).boundingRect(box, Qt::TextWordWrap, subTitleTextField()->text()).height() > roomHeight)
        message.setPixelSize(message.pixelSize() - 1);
    // Only a real change re-applies the placements, so repeated passes do not lay the card out
    // again for nothing.
    if (subTitleTextField()->font() != message) {
        subTitleTextField()->setFont(message);
        // Its height follows the new size in this same pass.
        KTPlacement::apply(m_containerView);
    }
    // Titles come from the keys set by setButtonTitleKeys, in white, at 0.4 of each button's
    // height.
    KTButtonCustom::setTitle(confirmButton(), KTLocalizedString(m_confirmKey),
                             systemFont(confirmButton()->height() * 0.4, true), Qt::white);
    if (m_type == 1)
        KTButtonCustom::setTitle(cancelButton(), KTLocalizedString(m_cancelKey),
                                 systemFont(cancelButton()->height() * 0.4, true), Qt::white);
}

// Only stores the keys; they take effect at the next viewWillLayout, so they must be set before
// presentation or be followed by a layout pass.
void KTAlertViewController::setButtonTitleKeys(const QString &confirmKey, const QString &cancelKey)
{
    m_confirmKey = confirmKey;
    m_cancelKey = cancelKey;
}

// Before the card exists only the texts change; afterwards the fonts are refitted and the
// placements re-applied at once.
void KTAlertViewController::setTexts(const QString &title, const QString &subTitle)
{
    titleTextField()->setText(title);
    subTitleTextField()->setText(subTitle);
    if (!m_containerView)
        return;
    viewWillLayout();
    KTPlacement::apply(m_containerView);
}

void KTAlertViewController::show()
{
    KTBaseViewController *presenter = KTCurrentWindow::contentViewController();
    // With no content controller to present over, the alert deletes itself later, is never shown,
    // and its delegate is never told.
    if (!presenter) {
        deleteLater();
        return;
    }
    presenter->presentViewController(this, this);
    // autoDefault plus focus make Return press the confirm button.
    if (m_confirmsOnReturn) {
        // Keys go to the alert, not to a field beneath it.
        confirmButton()->setAutoDefault(true);
        confirmButton()->setFocus(Qt::OtherFocusReason);
    }
}

void KTAlertViewController::animatePresentationOfViewController(KTBaseViewController *presented,
                                                                 KTBaseViewController *presenter)
{
    // The alert's view is laid over the presenter's content view.
    KTOverlay::present(presented->view(), presenter->contentView());
}

void KTAlertViewController::animateDismissalOfViewController(KTBaseViewController *presented,
                                                             KTBaseViewController *,
                                                             std::function<void()> done)
{
    // `done` runs after the fade with the default duration.
    KTOverlay::dismiss(presented->view(), KTFade::kDefaultDuration, std::move(done));
}

bool KTAlertViewController::requestDismissal()
{
    // A second click during the fade-out must not tell the delegate again.
    if (m_dismissing)
        return false;
    // Never reset, so an alert dismisses, and tells its delegate, at most once.
    m_dismissing = true;
    if (KTBaseViewController *presenter = presentingViewController())
        presenter->dismissViewController(this);
    return true;
}

void KTAlertViewController::e__confirm()
{
    // Keeps the delegate alive while it acts, even if it replaces itself on the alert.
    auto delegate = m_delegate;
    // The dismissal starts before the delegate hears of the choice, and it is told only when this
    // click began the dismissal.
    if (requestDismissal() && delegate)
        delegate->didConfirm();
}

void KTAlertViewController::e__cancel()
{
    // Copied for the same reason as in e__confirm.
    auto delegate = m_delegate;
    if (requestDismissal() && delegate)
        delegate->didCancel();
}
