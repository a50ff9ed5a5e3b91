/*
 * Builds and drives the personal centre screen out of lazily created widgets, each placed by a
 * rule that maps its parent's size to a rectangle. layoutViews assembles the widget tree, and
 * viewWillLayout then rescales every font from the current heights of the ribbon, the inner card
 * and the version panel. The nickname field switches between a read-only, label-like state and an
 * editable one. An edit ends on Return or on a press elsewhere in the container, and its text goes
 * to the KTNicknameFlow made in setupData, whose finished signal enables the pencil again. Each
 * appearance sends an update check whose answer shows either the update button or the
 * already-latest tip, and log-out asks through an alert before it clears the stored identity.
 */
#include "KTPersonalViewController.h"

#include "KTNicknameFlow.h"
#include "KTPerUserNameTextField.h"
#include "KTPersonalContainerView.h"
#include "KTUpdatePasswordsViewController.h"
#include "platform/KTCredentialStore.h"
#include "platform/KTImageLoader.h"
#include "platform/KTPlacement.h"
#include "platform/KTPreferences.h"
#include "platform/KTSettings.h"
#include "platform/KTWorkspace.h"
#include "shell/AppDelegate.h"
#include "shell/KTAlertViewController.h"
#include "shell/KTBaseNavigationController.h"
#include "shell/KTBundle.h"
#include "shell/KTButtonCustom.h"
#include "shell/KTImage.h"
#include "shell/KTLanguageManager.h"
#include "shell/KTNetAPIClientManager.h"
#include "shell/KTUserModel.h"
#include "shell/XYLinkUtil.h"
#include "shell/views/KTPictureView.h"
#include "shell/views/KTRoundImageView.h"
#include "shell/views/KTRoundedButton.h"
#include "shell/views/KTRoundedView.h"
#include "shell/views/KTSceneBackdrop.h"
#include "shell/views/KTViewStyle.h"
#include "update/KTPresentUpdateInfoViewController.h"
#include "update/KTPresentUpdateViewController.h"
#include "update/KTUpdateCheck.h"

#include <QGuiApplication>
#include <QLabel>
#include <cmath>

namespace {

// Colours shared by the labels, cards and buttons below; kBrown is the body text colour of nearly
// every line on the card.
const QColor kBrown(97, 62, 23);
const QColor kGreen(0, 193, 93);
const QColor kAmber(255, 200, 0);
const QColor kCard(255, 243, 194);
const QColor kCardBorder(252, 225, 111);
const QColor kInnerCard(254, 251, 238);
const QColor kAvatarBackground(255, 242, 255);
const QColor kUpdateBackground(229, 238, 184);
const QColor kLinkBlue(0, 122, 255);
const QChar kFullWidthColon(0xFF1A);

// Rounds half away from zero before narrowing, so r(2.5) is 3 and r(-2.5) is -3; every placement
// rule below goes through it instead of truncating.
int r(double v)
{
    return int(std::lround(v));
}

// The rectangle of the given size whose centre is (cx, cy), with the corner rounded by r: centre
// (100, 50) and size 40x20 give (80, 40, 40, 20).
QRect centredAt(double cx, double cy, QSize size)
{
    return QRect(r(cx - size.width() / 2.0), r(cy - size.height() / 2.0), size.width(), size.height());
}

// Each label made here gets its colour and pixel font from KTViewStyle; the caller sets the parent
// and placement later.
QLabel *makeLabel(const QString &text, const QColor &color, double pixels)
{
    auto *label = new QLabel(text);
    KTViewStyle::setTextColor(label, color);
    label->setFont(KTViewStyle::systemFont(pixels));
    return label;
}

// Tells the personal centre which button of the log-out alert was pressed, while it lives.
class LogoutAlertDelegate : public KTAlertViewControllerDelegate {
public:
    explicit LogoutAlertDelegate(KTPersonalViewController *screen)
        : m_screen(screen)
    {
    }
    void didConfirm() override
    {
        if (m_screen)
            m_screen->didConfirm();
    }
    void didCancel() override
    {
        if (m_screen)
            m_screen->didCancel();
    }

private:
    // A guarded pointer, so a button pressed after the screen is destroyed reaches nothing instead
    // of a dangling controller.
    QPointer<KTPersonalViewController> m_screen;
};

// The first `max` UTF-16 code units of `text`, one fewer when the cut would split a pair.
QString cutWithoutSplitting(const QString &text, int max)
{
    // Text that already fits comes back untouched, including the empty string.
    if (text.size() <= max)
        return text;
    int end = max;
    // A high surrogate as the last kept unit means its low half would be cut off. With max 12 and
    // a pair at units 11 and 12, the result has 11 units.
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

} // namespace

// Each widget getter below creates its widget on first call and returns the same one afterwards;
// the QPointer members turn null again if Qt destroys the widget. Here the container answers its
// delegate calls to this controller.
KTPersonalContainerView *KTPersonalViewController::personalContainerView()
{
    if (!m_personalContainerView) {
        m_personalContainerView = new KTPersonalContainerView;
        m_personalContainerView->setDelegate(this);
    }
    return m_personalContainerView;
}

QPushButton *KTPersonalViewController::backButton()
{
    if (!m_backButton) {
        m_backButton = new KTRoundedButton;
        m_backButton->setObjectName(QStringLiteral("backButton"));
        m_backButton->setImageNamed(QStringLiteral("icon_personal_back_normal"), KTRoundedButton::ImageScaling::Fill);
        m_backButton->setCornerRadius(-1);
        connect(m_backButton, &QPushButton::clicked, this, [this] { e__back(); });
    }
    return m_backButton;
}

KTRoundedView *KTPersonalViewController::containerView()
{
    if (!m_containerView) {
        m_containerView = new KTRoundedView(kCard);
        m_containerView->setBorder(kCardBorder, 6);
        m_containerView->setCornerRadius(18);
    }
    return m_containerView;
}

KTRoundedView *KTPersonalViewController::subContainerView()
{
    if (!m_subContainerView) {
        m_subContainerView = new KTRoundedView(kInnerCard);
        m_subContainerView->setCornerRadius(12);
    }
    return m_subContainerView;
}

// The loader starts from the placeholder pixmap and shows the image at the shared user's avatar
// URL once that image is available.
QLabel *KTPersonalViewController::headImageView()
{
    if (!m_headImageView) {
        auto *avatar = new KTRoundImageView;
        avatar->setCircular(true);
        avatar->setBackgroundColor(kAvatarBackground);
        m_headImageView = avatar;
        m_headImageView->setObjectName(QStringLiteral("headImageView"));
        KTImageLoader::sharedInstance().setImage(m_headImageView, QUrl(KTUserModel::sharedInstance().avatar()),
                                                 KTImage::named(QStringLiteral("image_user_head")).pixmap(100, 100));
    }
    return m_headImageView;
}

QLabel *KTPersonalViewController::myInformationTextField()
{
    if (!m_myInformationTextField) {
        m_myInformationTextField = makeLabel(KTLocalizedString(QStringLiteral("MY_INFORMATION")), Qt::white, 14);
        m_myInformationTextField->setAlignment(Qt::AlignJustify | Qt::AlignVCenter);
    }
    return m_myInformationTextField;
}

// The field starts as the shared user's nickname and only becomes editable through modifyName.
KTPerUserNameTextField *KTPersonalViewController::userNameTextField()
{
    if (!m_userNameTextField) {
        auto *field = new KTPerUserNameTextField;
        field->setText(KTUserModel::sharedInstance().nickname());
        field->setPlaceholderText(KTLocalizedString(QStringLiteral("ENTER_NICKNAME")));
        field->setFont(KTViewStyle::systemFont(16));
        QPalette pal = field->palette();
        pal.setColor(QPalette::Text, kBrown);
        pal.setColor(QPalette::Base, Qt::transparent);
        field->setPalette(pal);
        field->setAttribute(Qt::WA_MacShowFocusRect, false);
        field->setAlignment(Qt::AlignJustify | Qt::AlignVCenter);
        // textEdited fires for typing only, never for setText, so the trimming in
        // controlTextDidChange cannot set off another trim.
        connect(field, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });
        // Return submits; the field inserts nothing.
        connect(field, &QLineEdit::returnPressed, this, [this] { submitUserName(); });
        // Assigned before endNicknameEdit, because that method calls userNameTextField again and
        // would otherwise build a second field.
        m_userNameTextField = field;
        endNicknameEdit();
    }
    return m_userNameTextField;
}

KTRoundedButton *KTPersonalViewController::modifyNameButton()
{
    if (!m_modifyNameButton) {
        m_modifyNameButton = new KTRoundedButton;
        m_modifyNameButton->setObjectName(QStringLiteral("modifyNameButton"));
        m_modifyNameButton->setImageNamed(QStringLiteral("image_modify_name"));
        connect(m_modifyNameButton, &QPushButton::clicked, this, [this] { modifyName(); });
    }
    return m_modifyNameButton;
}

// The key is a Latin-1 localisation key; the title is looked up again each time, so the font size
// can change while the text stays localised.
void KTPersonalViewController::setButtonTitle(KTRoundedButton *button, const char *key, double pixels,
                                              const QColor &color, bool bold)
{
    KTButtonCustom::setTitle(button, KTLocalizedString(QString::fromLatin1(key)), KTViewStyle::systemFont(pixels, bold),
                             color);
}

KTRoundedButton *KTPersonalViewController::modifyPasswordButton()
{
    if (!m_modifyPasswordButton) {
        m_modifyPasswordButton = new KTRoundedButton;
        m_modifyPasswordButton->setObjectName(QStringLiteral("modifyPasswordButton"));
        KTButtonCustom::setTitle(m_modifyPasswordButton, KTLocalizedString(QStringLiteral("MODIFY_PASSWORD")),
                                 KTViewStyle::systemFont(10, true), kBrown);
        connect(m_modifyPasswordButton, &QPushButton::clicked, this, [this] { modifyPasswords(); });
    }
    return m_modifyPasswordButton;
}

KTRoundedButton *KTPersonalViewController::logoutButton()
{
    if (!m_logoutButton) {
        m_logoutButton = new KTRoundedButton;
        m_logoutButton->setObjectName(QStringLiteral("logoutButton"));
        KTButtonCustom::setTitle(m_logoutButton, KTLocalizedString(QStringLiteral("LOGOUT")),
                                 KTViewStyle::systemFont(10, true), kBrown);
        connect(m_logoutButton, &QPushButton::clicked, this, [this] { e__logout(); });
    }
    return m_logoutButton;
}

QLabel *KTPersonalViewController::versionTextField()
{
    // Reads as the localised label, a full-width colon and the compile-time version string, with
    // no space between them.
    if (!m_versionTextField) {
        m_versionTextField = makeLabel(QStringLiteral("%1%2%3").arg(KTLocalizedString(QStringLiteral("VERSION")),
                                                                    kFullWidthColon,
                                                                    QStringLiteral(HARBORVALE_VERSION)),
                                       kBrown, 11);
    }
    return m_versionTextField;
}

KTRoundedButton *KTPersonalViewController::checkVersionButton()
{
    if (!m_checkVersionButton) {
        m_checkVersionButton = new KTRoundedButton;
        m_checkVersionButton->setObjectName(QStringLiteral("checkVersionButton"));
        m_checkVersionButton->setBackgroundColor(kUpdateBackground);
        m_checkVersionButton->setCornerRadius(-1);
        KTButtonCustom::setTitle(m_checkVersionButton, KTLocalizedString(QStringLiteral("UPDATE")),
                                 KTViewStyle::systemFont(9), kGreen);
        // Until an answer says which of the two applies, neither the button nor the tip shows.
        m_checkVersionButton->setVisible(false);
        connect(m_checkVersionButton, &QPushButton::clicked, this, [this] { e__update(); });
    }
    return m_checkVersionButton;
}

// Shown instead of the update button when an answer says the client is current; hidden until then.
QLabel *KTPersonalViewController::versionTipTextField()
{
    if (!m_versionTipTextField) {
        m_versionTipTextField = makeLabel(KTLocalizedString(QStringLiteral("ALREADY_LATEST")), kAmber, 11);
        m_versionTipTextField->setVisible(false);
    }
    return m_versionTipTextField;
}

QLabel *KTPersonalViewController::serviceHotlineTextField()
{
    if (!m_serviceHotlineTextField) {
        m_serviceHotlineTextField = makeLabel(KTLocalizedString(QStringLiteral("HOTLINE")) + kFullWidthColon
                                                  + KTSettings::sharedInstance().hotline,
                                              kBrown, 10);
    }
    return m_serviceHotlineTextField;
}

// Rich text with its own link handling: links are not opened by the label itself but routed
// through KTWorkspace::openUrl.
QLabel *KTPersonalViewController::websiteTextField()
{
    if (!m_websiteTextField) {
        m_websiteTextField = new QLabel;
        m_websiteTextField->setObjectName(QStringLiteral("websiteTextField"));
        m_websiteTextField->setTextFormat(Qt::RichText);
        m_websiteTextField->setTextInteractionFlags(Qt::TextBrowserInteraction);
        m_websiteTextField->setOpenExternalLinks(false);
        connect(m_websiteTextField, &QLabel::linkActivated, this,
                [](const QString &link) { KTWorkspace::openUrl(QUrl(link)); });
    }
    return m_websiteTextField;
}

// Label and address are HTML-escaped, and the address is used both as the href and as the visible
// text; an address "a&b" becomes "a&amp;b" in both places.
QString KTPersonalViewController::websiteHtml(const QString &label, const QString &address)
{
    return QStringLiteral("<span style=\"color:%1\">%2</span>%3<a href=\"%4\" style=\"color:%5\">%6</a>")
        .arg(kBrown.name(), label.toHtmlEscaped(), kFullWidthColon, address.toHtmlEscaped(), kLinkBlue.name(),
             address.toHtmlEscaped());
}

// Must run before isSavingNickname or submitUserName, which both use m_nicknameFlow without a null
// check.
void KTPersonalViewController::setupData()
{
    KTBaseViewController::setupData();
    m_nicknameFlow = new KTNicknameFlow(this);
    connect(m_nicknameFlow, &KTNicknameFlow::finished, this, &KTPersonalViewController::nicknameSaveFinished);
}

bool KTPersonalViewController::isSavingNickname() const
{
    return m_nicknameFlow->isSaving();
}

// Builds the whole tree from the outside in: the full-size container, the back button, the card,
// the ribbon over it, the inner card, then the version panel.
void KTPersonalViewController::layoutViews()
{
    KTBaseViewController::layoutViews();
    QWidget *content = contentView();

    KTPersonalContainerView *container = personalContainerView();
    container->setParent(content);
    KTPlacement::place(container, KTPlacement::fill());
    container->show();

    KTSceneBackdrop::addScenery(container);

    QPushButton *back = backButton();
    back->setParent(container);
    // For a 1000x720 container the back button is a square of r(40) = 40 at (50, 46).
    KTPlacement::place(back, [](const QSize &c) {
        const int h = r(c.height() / 18.0);
        return QRect(r(0.05 * c.width()), r(0.064 * c.height()), h, h);
    });
    back->show();

    KTRoundedView *card = containerView();
    card->setParent(container);
    KTPlacement::place(card, KTRule().heightOf(5.0 / 9).widthByOwnHeight(147.0 / 74).centre());
    card->show();

    // The ribbon lies across the card's top edge, above the card.
    auto *ribbon = new QWidget(content);
    m_ribbonView = ribbon;
    // Presses fall through the ribbon to the container below, which ends a running nickname edit.
    ribbon->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPointer<QWidget> cardGuard(card);
    // Reads the card's geometry at placement time; with the card gone the ribbon gets an empty
    // rectangle. A card 400 high gives h = r(45.3) = 45 and width r(219.7) = 220, centred on the
    // card's top edge.
    KTPlacement::place(ribbon, [cardGuard](const QSize &) {
        if (!cardGuard)
            return QRect();
        const QRect c = cardGuard->geometry();
        const int h = r(17.0 / 150 * c.height());
        return centredAt(c.x() + c.width() / 2.0, c.y(), QSize(r(83.0 / 17 * h), h));
    });
    auto *ribbonPicture = new KTPictureView(QStringLiteral("image_ribbon_normal"), Qt::AlignTop, ribbon);
    KTPlacement::place(ribbonPicture, KTPlacement::fill());
    ribbonPicture->show();
    QLabel *info = myInformationTextField();
    info->setParent(ribbon);
    KTPlacement::place(info, [](const QSize &c, const QWidget *self) {
        return centredAt(c.width() / 2.0, 0.55 * c.height(), self->sizeHint());
    });
    info->show();
    ribbon->show();

    KTRoundedView *inner = subContainerView();
    inner->setParent(card);
    // On a 588x400 card the inner card is r(540)x r(145.9) = 540x146, centred horizontally with
    // its centre at y 128.
    KTPlacement::place(inner, [](const QSize &c) {
        return centredAt(c.width() / 2.0, 0.32 * c.height(), QSize(r(45.0 / 49 * c.width()), r(27.0 / 74 * c.height())));
    });
    buildInnerCard(inner);
    inner->show();

    buildVersionPanel(card);
}

void KTPersonalViewController::buildInnerCard(QWidget *inner)
{
    QLabel *avatar = headImageView();
    avatar->setParent(inner);
    // Height 146 gives a square avatar of r(59.5) = 60, centred vertically and inset by 5.4% of
    // the width.
    KTPlacement::place(avatar, [](const QSize &c) {
        const int h = r(11.0 / 27 * c.height());
        return QRect(r(0.054 * c.width()), r(c.height() / 2.0 - h / 2.0), h, h);
    });
    avatar->show();

    KTPerUserNameTextField *name = userNameTextField();
    name->setParent(inner);
    // Gives the container the field, so a press outside it ends the edit.
    personalContainerView()->setUserNameTextField(name);
    placeUserNameTextField(false);
    name->show();

    KTRoundedButton *pen = modifyNameButton();
    pen->setParent(inner);
    QPointer<QWidget> nameGuard(name);
    // The pencil sits 12 px right of the name field's right edge and moves with the field's width;
    // without the field it falls back to x 12. Height 146 gives a 20 px square.
    KTPlacement::place(pen, [nameGuard](const QSize &c) {
        const int h = r(5.0 / 36 * c.height());
        const int left = (nameGuard ? nameGuard->geometry().right() + 1 : 0) + 12;
        return QRect(left, r(c.height() / 2.0 - h / 2.0), h, h);
    });
    pen->show();

    KTRoundedButton *logout = logoutButton();
    logout->setParent(inner);
    // Anchors the right-hand group: the separator and the password button are placed leftward from
    // this button's x.
    KTPlacement::place(logout, [](const QSize &c, const QWidget *self) {
        const int h = r(0.1 * c.height());
        return QRect(r(0.87 * c.width()), r(c.height() / 2.0 - h / 2.0), self->sizeHint().width(), h);
    });
    logout->show();

    QLabel *separator = makeLabel(QStringLiteral("|"), kBrown, 10);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setAlignment(Qt::AlignCenter);
    separator->setParent(inner);
    QPointer<QWidget> logoutGuard(logout);
    // Right edge 4 px left of the logout button; with the inner card 540 wide the logout x is 470,
    // the separator 22 wide spans 444 to 466. With no logout button it measures from the card's
    // right edge.
    KTPlacement::place(separator, [logoutGuard](const QSize &c, const QWidget *self) {
        const int w = r(0.04 * c.width());
        const int right = (logoutGuard ? logoutGuard->x() : c.width()) - 4;
        const int h = self->sizeHint().height();
        return QRect(right - w, r(c.height() / 2.0 - h / 2.0), w, h);
    });
    separator->show();

    KTRoundedButton *password = modifyPasswordButton();
    password->setParent(inner);
    QPointer<QWidget> separatorGuard(separator);
    // Right-aligned 4 px left of the separator at its natural size; continuing the example, its
    // right edge is at 440.
    KTPlacement::place(password, [separatorGuard](const QSize &c, const QWidget *self) {
        const QSize s = self->sizeHint();
        const int right = (separatorGuard ? separatorGuard->x() : c.width()) - 4;
        return QRect(right - s.width(), r(c.height() / 2.0 - s.height() / 2.0), s.width(), s.height());
    });
    password->show();
}

void KTPersonalViewController::buildVersionPanel(QWidget *card)
{
    auto *logo = new KTRoundedButton(card);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setImageNamed(QStringLiteral("icon_logo_normal"), KTRoundedButton::ImageScaling::Fill);
    // Decorative only: presses pass through the logo.
    logo->setAttribute(Qt::WA_TransparentForMouseEvents);
    KTPlacement::place(logo, [](const QSize &c) {
        const int h = r(0.15 * c.height());
        return QRect(r(0.1 * c.width()), r(0.68 * c.height()), r(400.0 / 107 * h), h);
    });
    logo->show();

    auto *panel = new QWidget(card);
    m_versionPanel = panel;
    QPointer<QWidget> logoGuard(logo);
    // A card 588x400 gives a panel 92 high and r(349.6) = 350 wide at x 318, centred on the logo's
    // centre line when the logo exists.
    KTPlacement::place(panel, [logoGuard](const QSize &c) {
        const int h = r(17.0 / 74 * c.height());
        // QRect::center() rounds down for an even height; the added half pixel puts the centre
        // between the two middle rows, so rows 272 to 331 give 301.5.
        const double centreY = logoGuard ? logoGuard->geometry().center().y() + 0.5 : c.height() / 2.0;
        return QRect(r(0.54 * c.width()), r(centreY - h / 2.0), r(3.8 * h), h);
    });

    // The version line sits on the update button's centre line, which is fixed by the panel.
    QLabel *versionLine = versionTextField();
    versionLine->setParent(panel);
    KTPlacement::place(versionLine, [](const QSize &c, const QWidget *self) {
        const QSize s = self->sizeHint();
        // Its centre sits at 14% of the panel height: 12.88 for a 92 px panel, matching the 26 px
        // update button's centre at 13.
        return QRect(0, r(0.14 * c.height() - s.height() / 2.0), s.width(), s.height());
    });
    versionLine->show();

    QPointer<QWidget> versionGuard(versionLine);
    // Left of the version line's end by a gap where there is room, never past the middle.
    auto besideVersion = [versionGuard](const QSize &c, int gap) {
        const int wanted = (versionGuard ? versionGuard->geometry().right() + 1 : 0) + gap;
        return std::min(wanted, r(0.5 * c.width()));
    };
    KTRoundedButton *update = checkVersionButton();
    update->setParent(panel);
    // Never shown here; takeUpdateAnswer decides whether the button or the tip is visible.
    KTPlacement::place(update, [besideVersion](const QSize &c) {
        const int h = r(0.28 * c.height());
        return QRect(besideVersion(c, 14), 0, r(2.8 * h), h);
    });

    QLabel *tip = versionTipTextField();
    tip->setParent(panel);
    // Vertically centred on the version line, using the same half-pixel centre as the panel.
    KTPlacement::place(tip, [besideVersion, versionGuard](const QSize &c, const QWidget *self) {
        const QSize s = self->sizeHint();
        const double centreY = versionGuard ? versionGuard->geometry().center().y() + 0.5 : c.height() / 2.0;
        return QRect(besideVersion(c, 16), r(centreY - s.height() / 2.0), s.width(), s.height());
    });

    QLabel *hotline = serviceHotlineTextField();
    hotline->setParent(panel);
    KTPlacement::place(hotline, [](const QSize &c, const QWidget *self) {
        const QSize s = self->sizeHint();
        return QRect(0, r(0.535 * c.height() - s.height() / 2.0), s.width(), s.height());
    });
    hotline->show();

    QLabel *website = websiteTextField();
    website->setParent(panel);
    KTPlacement::place(website, [](const QSize &c, const QWidget *self) {
        const QSize s = self->sizeHint();
        // Bottom-aligned in the panel at its natural size.
        return QRect(0, c.height() - s.height(), s.width(), s.height());
    });
    website->show();
    panel->show();
}

// Runs on every layout pass, so all fonts track the current widget heights.
void KTPersonalViewController::viewWillLayout()
{
    KTBaseViewController::viewWillLayout();
    // Before layoutViews has built these three the heights are unknown, and no font is changed.
    if (!m_subContainerView || !m_versionPanel || !m_ribbonView)
        return;
    const double innerHeight = m_subContainerView->height();
    const double panelHeight = m_versionPanel->height();
    myInformationTextField()->setFont(KTViewStyle::systemFont(0.36 * m_ribbonView->height()));
    // An inner card 146 high gives a 19 px nickname font and 12.6 px titles for the password and
    // logout buttons.
    userNameTextField()->setFont(KTViewStyle::systemFont(0.13 * innerHeight));
    setButtonTitle(modifyPasswordButton(), "MODIFY_PASSWORD", 0.086 * innerHeight, kBrown, false);
    setButtonTitle(logoutButton(), "LOGOUT", 0.086 * innerHeight, kBrown, false);
    const QFont lineFont = KTViewStyle::systemFont(0.138 * panelHeight);
    versionTextField()->setFont(lineFont);
    serviceHotlineTextField()->setFont(lineFont);
    // The update title scales from the button's own height, 42% of it, rather than from the panel.
    setButtonTitle(checkVersionButton(), "UPDATE", 0.42 * checkVersionButton()->height(), kGreen, false);
    versionTipTextField()->setFont(KTViewStyle::systemFont(0.124 * panelHeight));
    websiteTextField()->setFont(lineFont);
    // The website text is rebuilt on each pass so it takes the settings' current address and the
    // new font.
    websiteTextField()->setText(
        websiteHtml(KTLocalizedString(QStringLiteral("OFFCIAL_WEBSITE")), KTSettings::sharedInstance().website));
}

void KTPersonalViewController::viewDidAppear()
{
    // The failure callback does nothing, so after a failed check the button and the tip keep
    // whatever state they had.
    KTBaseViewController::viewDidAppear();
    // Each time the screen comes into view, also back from the password change.
    KTUpdateCheck::send(
        this, [this](const KTUpdateCheckResult &result) { takeUpdateAnswer(result); }, [] {});
}

void KTPersonalViewController::takeUpdateAnswer(const KTUpdateCheckResult &result)
{
    // Unanswered checks leave the stored answer and the visibility as they were.
    if (!result.answered)
        return;
    m_version = result.versionName;
    m_des = result.description;
    m_updateUrl = result.macUpdateUrl;
    m_type = result.type();
    // After an answer exactly one of the update button and the already-latest tip is visible.
    checkVersionButton()->setVisible(!result.isLatest);
    versionTipTextField()->setVisible(result.isLatest);
}

void KTPersonalViewController::e__update()
{
    // The sheet gets the stored answer; before any answer these are empty strings and type 0. The
    // type is narrowed from long to int here.
    auto *sheet = create<KTPresentUpdateInfoViewController>(m_version, m_des, int(m_type), QUrl(m_updateUrl));
    sheet->setDelegate(this);
    sheet->show();
    // Re-applies the update title at the button's current size.
    setButtonTitle(checkVersionButton(), "UPDATE", 0.42 * checkVersionButton()->height(), kGreen, false);
}

void KTPersonalViewController::presentUpdateView()
{
    create<KTPresentUpdateViewController>(QUrl(m_updateUrl))->show();
}

void KTPersonalViewController::e__back()
{
    if (KTBaseNavigationController *nav = navigationController())
        nav->popViewController();
}

// Works only inside a navigation controller; otherwise the press does nothing.
void KTPersonalViewController::modifyPasswords()
{
    if (KTBaseNavigationController *nav = navigationController())
        nav->pushViewController(create<KTUpdatePasswordsViewController>());
}

// With editing true the field has a fixed width of kEditingNameWidth; otherwise its width follows
// the text and the pencil rule follows the field.
void KTPersonalViewController::placeUserNameTextField(bool editing)
{
    KTPerUserNameTextField *field = userNameTextField();
    // Before buildInnerCard gives the field its parent there is nothing to place against.
    if (!field->parentWidget())
        return;
    KTPlacement::place(field, [editing](const QSize &c, const QWidget *self) {
        const auto *line = static_cast<const QLineEdit *>(self);
        int width = kEditingNameWidth;
        if (!editing) {
            // As wide as its text (or the placeholder), as a label would be.
            const QString shown = line->text().isEmpty() ? line->placeholderText() : line->text();
            // The 8 px added to the text width keeps the last glyph from clipping against the
            // field's margins.
            width = line->fontMetrics().horizontalAdvance(shown) + 8;
        }
        const int h = self->sizeHint().height();
        return QRect(r(0.165 * c.width()), r(c.height() / 2.0 - h / 2.0), width, h);
    });
}

// Turns the label-like field into an editor: hides the pencil, lifts read-only, restores focus
// that endNicknameEdit removed, draws a red border, widens the field, then focuses and selects the
// whole text.
void KTPersonalViewController::modifyName()
{
    KTPerUserNameTextField *field = userNameTextField();
    modifyNameButton()->setVisible(false);
    field->setReadOnly(false);
    // Needed before setFocus, because endNicknameEdit set NoFocus and the field would otherwise
    // refuse focus.
    field->setFocusPolicy(Qt::StrongFocus);
    field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid rgb(255, 59, 48); background: transparent; }"));
    placeUserNameTextField(true);
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

// Returns the field to its label-like state: no border, no selection, read-only, no focus. The
// field is disabled during the switch and enabled again at the end, so it stays readable but
// cannot be typed into.
void KTPersonalViewController::endNicknameEdit()
{
    KTPerUserNameTextField *field = userNameTextField();
    field->setEnabled(false);
    field->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; }"));
    field->deselect();
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    field->clearFocus();
    field->setEnabled(true);
}

void KTPersonalViewController::controlTextDidChange()
{
    KTPerUserNameTextField *field = userNameTextField();
    const QString text = field->text();
    // Trims to kMaxNicknameLength units; pasting a 20-unit string leaves 12, or 11 when the
    // twelfth unit starts a surrogate pair.
    const QString cut = cutWithoutSplitting(text, kMaxNicknameLength);
    if (cut != text)
        field->setText(cut);
}

bool KTPersonalViewController::obtainTextFieldBeInside()
{
    // Answers from the field's own bInside flag.
    return userNameTextField()->bInside();
}

void KTPersonalViewController::submitUserName()
{
    KTPerUserNameTextField *field = userNameTextField();
    // Return or an outside press with no edit running changes nothing.
    if (!field->isEditing())
        return;
    modifyNameButton()->setVisible(true);
    endNicknameEdit();
    // Ends the edit and sizes the field to its text before the text is checked, so the field looks
    // like a label again whatever happens next.
    placeUserNameTextField(false);

    KTUserModel &user = KTUserModel::sharedInstance();
    const QString nickname = field->text();
    // An empty nickname is not sent; the stored nickname comes back and the field is resized to
    // it.
    if (nickname.isEmpty()) {
        field->setText(user.nickname());
        placeUserNameTextField(false);
        return;
    }
    // No second edit starts while this one is on its way.
    if (!m_nicknameFlow->save(nickname)) {
        // A refused save also restores the stored nickname and its width.
        field->setText(user.nickname());
        placeUserNameTextField(false);
        return;
    }
    // The pencil stays disabled until nicknameSaveFinished, so a second edit cannot start.
    modifyNameButton()->setEnabled(false);
}

void KTPersonalViewController::nicknameSaveFinished(bool saved)
{
    // A failed save puts back the stored nickname; a successful one keeps the text the student
    // typed.
    if (!saved) {
        userNameTextField()->setText(KTUserModel::sharedInstance().nickname());
        placeUserNameTextField(false);
    }
    modifyNameButton()->setEnabled(true);
}

void KTPersonalViewController::e__logout()
{
    const QString title = KTLocalizedString(QStringLiteral("QUIT"));
    QString message;
    // Japanese gets a fixed message; other languages join the localised prompt with the
    // application's display name.
    if (KTLanguageManager::sharedInstance().currentLanguage() == KTLanguageManager::Japanese)
        message = QStringLiteral("ログアウトしますか?");
    else
        message = QStringLiteral("%1 %2?").arg(KTLocalizedString(QStringLiteral("QUIT_CONFIRM")),
                                                QGuiApplication::applicationDisplayName());
    auto *alert = create<KTAlertViewController>(title, message, 1u);
    // The alert holds a shared helper, not this controller, and the helper forwards the answer
    // only while the screen exists.
    alert->setDelegate(std::make_shared<LogoutAlertDelegate>(this));
    alert->show();
    // The logout title is re-applied at the inner card's current height; before the card exists it
    // is skipped.
    if (m_subContainerView)
        setButtonTitle(logoutButton(), "LOGOUT", 0.086 * m_subContainerView->height(), kBrown, false);
}

// Confirmed log-out: clears the stored user id and token, then the client's authorization, leaves
// this screen, signs out of the video-meeting login and fades the app back to its entrance.
void KTPersonalViewController::didConfirm()
{
    KTPreferences::sharedInstance().remove(QStringLiteral("user_id"));
    KTCredentialStore::sharedInstance().removeToken();
    // The running client would otherwise keep sending the token of the user who left.
    if (KTNetAPIClient *client = KTNetAPIClientManager::sharedInstance().defaultClient())
        client->clearAuthorization();
    if (KTBaseNavigationController *nav = navigationController())
        nav->popViewController();
    XYLinkUtil::sharedInstance().logout();
    if (AppDelegate *app = AppDelegate::sharedInstance())
        app->fadeToEntrance();
}

// Cancelling the log-out needs no action; the screen stays as it was.
void KTPersonalViewController::didCancel()
{
}
