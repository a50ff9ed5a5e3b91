/*
 * Builds and places the update offer card. Each getter makes its view on the first call and keeps
 * it in a guarded pointer, so layoutViews can call the getters on every pass and get the same
 * widgets back. layoutViews puts the card in place through KTPlaceUpdateCard, then sets rules for
 * the title, the buttons and the notes area relative to the card, and lets KTPlacement::apply
 * resolve them. For type 1 the skip button is left out and a red close disc is placed on the
 * content view at the card's corner. viewDidAppear sets the button titles afterwards, because
 * their font size depends on the update button's laid-out height.
 */
#include "KTUpdateInfoBaseViewController.h"

#include "KTUpdateCardPlacement.h"
#include "platform/KTPlacement.h"
#include "platform/KTTerminate.h"
#include "platform/KTUnplacedViews.h"
#include "shell/KTBundle.h"
#include "shell/KTButtonCustom.h"
#include "shell/KTImage.h"
#include "shell/views/KTRoundedButton.h"
#include "shell/views/KTRoundedView.h"
#include "shell/views/KTViewStyle.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

namespace {

// Card fill, border and text colours; the fill is reused for the scroll area's palette, so the
// notes area blends into the card.
const QColor kCardColor(254, 251, 238);
const QColor kCardBorder(252, 225, 111);
const QColor kTextColor(98, 62, 24);
// The platform's system red.
const QColor kSystemRed(255, 59, 48);
// Every button placed by buttonRule gets this 90 × 30 size.
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 30;
// Side of the close disc; its corner radius of half this (7.5) makes it a circle.
constexpr int kDiscSize = 15;

using KTViewStyle::setTextColor;
using KTViewStyle::systemFont;

// A centre given as a multiple of the card's centre, measured from its top-left corner.
KTRule buttonRule(double xFactor, double yFactor)
{
    // The factor is halved into a fraction of the card. On a 350 × 250 card, xFactor 1.35 gives a
    // centre x of 0.675 × 350 = 236.25, xFactor 0.65 gives 113.75, and yFactor 1.7 gives a centre
    // y of 0.85 × 250 = 212.5.
    return KTRule().width(kButtonWidth).height(kButtonHeight).centreX(xFactor / 2).centreY(yFactor / 2);
}

} // namespace

// Only stores the offer. No view exists until a getter or layoutViews asks for it.
KTUpdateInfoBaseViewController::KTUpdateInfoBaseViewController(const QString &version, const QString &des, int type,
                                                               const QUrl &url)
    : m_version(version), m_des(des), m_type(type), m_url(url)
{
}

KTUpdateInfoBaseViewController::~KTUpdateInfoBaseViewController()
{
    // The click catcher returned by KTPlaceUpdateCard is passed along with the lazily made views.
    // A view already deleted with its parent has a null guarded pointer here.
    KTDeleteUnplacedViews(m_containerView, m_txtTitle, m_txtDes, m_scrollView, m_btnUpdate, m_btnCancel, m_closeDisc,
                          m_closeButton, m_clickCatcher);
}

QString KTUpdateInfoBaseViewController::notesText(const QString &version, const QString &des)
{
    // Only a null des gives empty text. An empty but non-null des still yields the version line;
    // for example, version "2.1" with "" gives the localized VERSION text, then ": 2.1" and a
    // newline.
    if (des.isNull())
        return {};
    return QStringLiteral("%1: %2\n%3").arg(KTLocalizedString(QStringLiteral("VERSION")), version, des);
}

QWidget *KTUpdateInfoBaseViewController::containerView()
{
    // If the card was deleted, the guarded pointer is null and a new card is built on the next
    // call.
    if (!m_containerView) {
        m_containerView = new KTRoundedView(kCardColor);
        m_containerView->setObjectName(QStringLiteral("containerView"));
        m_containerView->setCornerRadius(18);
        m_containerView->setBorder(kCardBorder, 6);
    }
    return m_containerView;
}

QLabel *KTUpdateInfoBaseViewController::txtTitle()
{
    if (!m_txtTitle) {
        m_txtTitle = new QLabel(KTLocalizedString(QStringLiteral("UPDATE")));
        m_txtTitle->setObjectName(QStringLiteral("txtTitle"));
        m_txtTitle->setFont(systemFont(15, true));
        m_txtTitle->setAlignment(Qt::AlignCenter);
        setTextColor(m_txtTitle, kTextColor);
    }
    return m_txtTitle;
}

QLabel *KTUpdateInfoBaseViewController::txtDes()
{
    if (!m_txtDes) {
        m_txtDes = new QLabel;
        m_txtDes->setObjectName(QStringLiteral("txtDes"));
        m_txtDes->setFont(systemFont(14));
        m_txtDes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Long notes wrap within the area and scroll vertically.
        m_txtDes->setWordWrap(true);
        // Plain text, so characters in the notes that look like markup are shown as they are.
        m_txtDes->setTextFormat(Qt::PlainText);
        // The notes can be neither selected nor clicked.
        m_txtDes->setTextInteractionFlags(Qt::NoTextInteraction);
        setTextColor(m_txtDes, kTextColor);
    }
    return m_txtDes;
}

QScrollArea *KTUpdateInfoBaseViewController::notesScrollView()
{
    if (!m_scrollView) {
        m_scrollView = new QScrollArea;
        m_scrollView->setObjectName(QStringLiteral("notesScrollView"));
        m_scrollView->setFrameShape(QFrame::NoFrame);
        // No horizontal bar, a resizable widget and the label's word wrap together keep the label
        // at the viewport's width, so only vertical scrolling remains.
        m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_scrollView->setWidgetResizable(true);
        // Both the scroll area and its viewport get the card colour and fill it themselves;
        // otherwise the default palette would show around the notes.
        QPalette pal = m_scrollView->palette();
        pal.setColor(QPalette::Window, kCardColor);
        pal.setColor(QPalette::Base, kCardColor);
        m_scrollView->setPalette(pal);
        m_scrollView->setAutoFillBackground(true);
        m_scrollView->viewport()->setAutoFillBackground(true);
        m_scrollView->viewport()->setPalette(pal);
        // The scroll area becomes the notes label's parent; txtDes() makes the label first if
        // needed.
        m_scrollView->setWidget(txtDes());
    }
    return m_scrollView;
}

KTButton *KTUpdateInfoBaseViewController::btnUpdate()
{
    if (!m_btnUpdate) {
        m_btnUpdate = new KTButton;
        m_btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
        m_btnUpdate->setFlat(true);
        m_btnUpdate->setImage(KTImage::named(QStringLiteral("image_alert_confirm_normal")));
        // What the update button does is left to the subclass's updateVersion.
        connect(m_btnUpdate, &QAbstractButton::clicked, this, [this] { updateVersion(); });
    }
    return m_btnUpdate;
}

KTButton *KTUpdateInfoBaseViewController::btnCancel()
{
    if (!m_btnCancel) {
        m_btnCancel = new KTButton;
        m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
        m_btnCancel->setFlat(true);
        m_btnCancel->setImage(KTImage::named(QStringLiteral("image_alert_cancel_normal")));
        // Skip is routed to the subclass's skipUpdateVersion.
        connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { skipUpdateVersion(); });
    }
    return m_btnCancel;
}

QWidget *KTUpdateInfoBaseViewController::closeDisc()
{
    if (!m_closeDisc) {
        m_closeDisc = new KTRoundedView(kSystemRed);
        m_closeDisc->setObjectName(QStringLiteral("closeDisc"));
        m_closeDisc->setCornerRadius(kDiscSize / 2.0);
    }
    return m_closeDisc;
}

KTButton *KTUpdateInfoBaseViewController::closeButton()
{
    if (!m_closeButton) {
        // The button is a child of the disc, so it moves, shows and hides with it.
        auto *button = new KTRoundedButton(closeDisc());
        button->setObjectName(QStringLiteral("closeButton"));
        KTButtonCustom::setTitle(button, QStringLiteral("×"), systemFont(12, true), Qt::white);
        connect(button, &QAbstractButton::clicked, this, [this] { closeUpdateInfo(); });
        m_closeButton = button;
    }
    return m_closeButton;
}

void KTUpdateInfoBaseViewController::closeUpdateInfo()
{
    // Quits the client at once, whether the card is in the window or in the sheet.
    KTTerminate::terminate();
}

void KTUpdateInfoBaseViewController::layoutViews()
{
    KTBaseViewController::layoutViews();
    QWidget *content = contentView();
    QWidget *card = containerView();
    // The card gets a fixed 350 × 250 size. The returned click catcher is kept so that the
    // destructor can delete it.
    m_clickCatcher = KTPlaceUpdateCard(this, card, isSheet(), QSize(kCardWidth, kCardHeight));

    txtTitle()->setParent(card);
    // On a 250-high card the title's centre lies at 0.125 × 250 = 31.25, halfway across.
    KTPlacement::place(txtTitle(), KTRule().centreX(0.5).centreY(0.25 / 2));

    btnUpdate()->setParent(card);
    // For type 1 the update button is alone, centred at 175 on a 350-wide card. Otherwise it moves
    // right to 236.25 and skip takes 113.75, placed symmetrically about the middle.
    KTPlacement::place(btnUpdate(), buttonRule(m_type == 1 ? 1.0 : 1.35, 1.7));
    // btnCancel() is never called for type 1 here, so no skip button is made for a mandatory
    // offer.
    if (m_type != 1) {
        btnCancel()->setParent(card);
        KTPlacement::place(btnCancel(), buttonRule(0.65, 1.7));
        btnCancel()->show();
    }

    // Between the title and the buttons, 60 in from either side.
    notesScrollView()->setParent(card);
    // Captured as guarded pointers, so the rule falls back to 0 or the card height if either
    // widget is gone.
    QPointer<QLabel> title = txtTitle();
    QPointer<KTButton> update = btnUpdate();
    KTPlacement::place(notesScrollView(), [title, update](const QSize &c) {
        // The area starts 20 px below the title and ends 40 px above the update button's bottom
        // edge, which is 10 px above a 30-high button's top. It stays 60 px in from each side: 230
        // px wide on a 350-wide card. max(0, …) keeps the height from going negative on a short
        // card.
        const int top = (title ? title->geometry().bottom() + 1 : 0) + 20;
        const int bottom = (update ? update->geometry().bottom() + 1 : c.height()) - 40;
        return QRect(60, top, c.width() - 120, std::max(0, bottom - top));
    });
    // The notes text is set again on every layout pass from the stored version and notes.
    txtDes()->setText(notesText(m_version, m_des));

    txtTitle()->show();
    btnUpdate()->show();
    notesScrollView()->show();

    if (m_type == 1) {
        QWidget *disc = closeDisc();
        // The disc is a child of the content view, not of the card. Its rule therefore adds the
        // card's top-left corner: a card at (100, 80) puts the 15 × 15 disc at (115, 95).
        disc->setParent(content);
        QPointer<QWidget> cardGuard(card);
        KTPlacement::place(disc, [cardGuard](const QSize &) {
            const QPoint origin = cardGuard ? cardGuard->geometry().topLeft() : QPoint();
            return QRect(origin + QPoint(15, 15), QSize(kDiscSize, kDiscSize));
        });
        // Its vertical centre at 0.9 × the disc's: 0.75 above the middle.
        closeButton()->setGeometry(0, -1, kDiscSize, kDiscSize);
        closeButton()->show();
        disc->show();
        // Raised above the content view's other children, so that nothing placed there covers it.
        disc->raise();
    }
    // Runs the placement rules set above for the content view.
    KTPlacement::apply(content);
}

void KTUpdateInfoBaseViewController::viewDidAppear()
{
    KTBaseViewController::viewDidAppear();
    // The title size is 40 % of the update button's laid-out height: 30 px gives lround(12.0) =
    // 12. It is computed here because the height is known only after layout.
    const QFont font = systemFont(int(std::lround(btnUpdate()->height() * 0.4)), true);
    // Type 1 has no skip button, and calling btnCancel() would create one.
    if (m_type != 1)
        KTButtonCustom::setTitle(btnCancel(), KTLocalizedString(QStringLiteral("UPDATE_SKIP")), font, Qt::white);
    KTButtonCustom::setTitle(btnUpdate(), KTLocalizedString(QStringLiteral("UPDATE_NOW")), font, Qt::white);
}
