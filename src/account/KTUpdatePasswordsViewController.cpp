/*
 * Shows the change-password card and sends the change. layoutViews builds the screen from lazily
 * created getters: backdrop, back button, a card with a title, three password rows (key icon,
 * divider, field, eye toggle) and a submit button, with a tip label under the card. Every position
 * is a fraction of the card's size, recomputed by KTPlacement. viewWillLayout then adjusts the
 * corner radii and font sizes to the resulting sizes. The controller is the delegate of all three
 * fields: it rejects over-long edits, cycles Tab between the fields and submits on Return.
 * submitPwds checks the input, PUTs the change and, on success, leaves for the entrance.
 */
#include "KTUpdatePasswordsViewController.h"

#include "KTSecureTextField.h"
#include "KTTipLabel.h"
#include "platform/KTPlacement.h"
#include "platform/KTPreferences.h"
#include "shell/AppDelegate.h"
#include "shell/KTBaseNavigationController.h"
#include "shell/KTBundle.h"
#include "shell/KTButtonCustom.h"
#include "shell/KTNetAPIClientManager.h"
#include "shell/views/KTRoundedButton.h"
#include "shell/views/KTRoundedView.h"
#include "shell/views/KTSceneBackdrop.h"
#include "shell/views/KTViewStyle.h"

#include <QLabel>
#include <QRegularExpression>
#include <cmath>

namespace {

const QColor kBrown(97, 62, 23);
const QColor kBackground(198, 238, 248);
const QColor kCard(255, 243, 194);
const QColor kCardBorder(252, 225, 111);
const QColor kRow(254, 251, 238);
const QColor kTipRed(255, 90, 90);

int r(double v)
{
    // Rounds half away from zero, so 44.5 becomes 45 and -44.5 becomes -45.
    return int(std::lround(v));
}

// A rect of `size` whose centre lies at (cx, cy).
QRect centredAt(double cx, double cy, QSize size)
{
    // For centre (100, 50) and size 20x11 this gives x 90, y r(44.5) = 45.
    return QRect(r(cx - size.width() / 2.0), r(cy - size.height() / 2.0), size.width(), size.height());
}

// The centre X of a row's child at `fraction` of the card's width, in the row's coordinates.
double cardFractionInRow(const QWidget *row, double fraction)
{
    // A row with no parent gets a card width of 0, and the result is then just minus the row's x.
    const QWidget *card = row->parentWidget();
    return fraction * (card ? card->width() : 0) - row->x();
}

} // namespace

QPushButton *KTUpdatePasswordsViewController::btnBack()
{
    if (!m_btnBack) {
        // Created once; later calls return the same button, so the click is connected only once.
        m_btnBack = KTSceneBackdrop::makeBackButton(QStringLiteral("btnBack"));
        connect(m_btnBack, &QPushButton::clicked, this, [this] { backToPreview(); });
    }
    return m_btnBack;
}

QWidget *KTUpdatePasswordsViewController::containerView()
{
    if (!m_containerView) {
        m_containerView = new KTRoundedView(kCard);
        m_containerView->setCornerRadius(18);
        // The 8-pixel border lies inside the card's bounds (see KTRoundedView), so the card's
        // placed rect is its outer edge.
        m_containerView->setBorder(kCardBorder, 8);
    }
    return m_containerView;
}

QLabel *KTUpdatePasswordsViewController::txtTitile()
{
    if (!m_txtTitile) {
        m_txtTitile = new QLabel(KTLocalizedString(QStringLiteral("UPDATE_PASSWORDS")));
        m_txtTitile->setAlignment(Qt::AlignCenter);
        m_txtTitile->setFont(KTViewStyle::systemFont(15, true));
        KTViewStyle::setTextColor(m_txtTitile, kBrown);
    }
    return m_txtTitile;
}

QWidget *KTUpdatePasswordsViewController::makeRow()
{
    // Its corner radius follows its height on every layout pass.
    return new KTRoundedView(kRow);
}

QWidget *KTUpdatePasswordsViewController::oldPasswordContainerView()
{
    // The static_cast holds because makeRow always creates a KTRoundedView.
    if (!m_oldPasswordContainerView)
        m_oldPasswordContainerView = static_cast<KTRoundedView *>(makeRow());
    return m_oldPasswordContainerView;
}

QWidget *KTUpdatePasswordsViewController::enterNewPasswordContainerView()
{
    if (!m_enterNewPasswordContainerView)
        m_enterNewPasswordContainerView = static_cast<KTRoundedView *>(makeRow());
    return m_enterNewPasswordContainerView;
}

QWidget *KTUpdatePasswordsViewController::againPasswordContainerView()
{
    if (!m_againPasswordContainerView)
        m_againPasswordContainerView = static_cast<KTRoundedView *>(makeRow());
    return m_againPasswordContainerView;
}

KTSecureTextField *KTUpdatePasswordsViewController::makePasswordField(const QString &placeholderKey)
{
    // Fields start hidden (secure), which matches the "invisible" icon buildRow gives the eye
    // button.
    auto *field = KTBaseView::create<KTSecureTextField>();
    field->setPlaceholderString(KTLocalizedString(placeholderKey));
    field->setSecureTextEntry(true);
    field->setDelegate(this);
    return field;
}

KTSecureTextField *KTUpdatePasswordsViewController::txtOldPassword()
{
    if (!m_txtOldPassword)
        m_txtOldPassword = makePasswordField(QStringLiteral("ENTER_OLD_PASSWORDS"));
    return m_txtOldPassword;
}

KTSecureTextField *KTUpdatePasswordsViewController::txtNewPassword()
{
    if (!m_txtNewPassword)
        m_txtNewPassword = makePasswordField(QStringLiteral("ENTER_NEW_PASSWORDS"));
    return m_txtNewPassword;
}

KTSecureTextField *KTUpdatePasswordsViewController::txtAgainPassword()
{
    if (!m_txtAgainPassword)
        m_txtAgainPassword = makePasswordField(QStringLiteral("ENTER_NEW_PASSWORDS_AGAIN"));
    return m_txtAgainPassword;
}

KTRoundedButton *KTUpdatePasswordsViewController::btnSubmit()
{
    if (!m_btnSubmit) {
        m_btnSubmit = new KTRoundedButton;
        m_btnSubmit->setObjectName(QStringLiteral("btnSubmit"));
        // The title is drawn over this image, centred, by KTRoundedButton.
        m_btnSubmit->setImageNamed(QStringLiteral("image_alert_confirm_normal"));
        KTButtonCustom::setTitle(m_btnSubmit, KTLocalizedString(QStringLiteral("SUBMIT_PASSWORDS")),
                                 KTViewStyle::systemFont(11, true), Qt::white);
        connect(m_btnSubmit, &QPushButton::clicked, this, [this] { submitPwds(); });
    }
    return m_btnSubmit;
}

KTTipLabel *KTUpdatePasswordsViewController::txtTip()
{
    if (!m_txtTip) {
        m_txtTip = new KTTipLabel;
        m_txtTip->setObjectName(QStringLiteral("txtTip"));
        m_txtTip->setFont(KTViewStyle::systemFont(14));
        m_txtTip->setMaximumLines(2);
        KTViewStyle::setTextColor(m_txtTip, kTipRed);
    }
    return m_txtTip;
}

void KTUpdatePasswordsViewController::buildRow(QWidget *row, KTSecureTextField *field,
                                               void (KTUpdatePasswordsViewController::*action)(QPushButton *))
{
    // The placement functions capture QPointers, not raw pointers, so if a sibling is gone they
    // fall back to 0 instead of touching freed memory. Each piece is placed relative to the one
    // before it: key, then divider, then field. Key and eye are centred at 30% and 70% of the
    // card's width, so they line up across rows.
    QPointer<QWidget> rowGuard(row);
    auto *key = new KTRoundedButton(row);
    key->setObjectName(QStringLiteral("keyIcon"));
    key->setImageNamed(QStringLiteral("image_password_key"));
    key->setAttribute(Qt::WA_TransparentForMouseEvents);
    KTPlacement::place(key, [rowGuard](const QSize &c) {
        // With a 54-high row, the key is 18 high and r(15.75) = 16 wide. On an 825-wide card, with
        // the row at x 210, its centre is 247.5 - 210 = 37.5.
        const int h = r(c.height() / 3.0);
        const QSize size(r(0.875 * h), h);
        return centredAt(rowGuard ? cardFractionInRow(rowGuard, 0.3) : 0, c.height() / 2.0, size);
    });
    key->show();

    auto *divider = new KTRoundedView(kBrown, row);
    divider->setObjectName(QStringLiteral("divider"));
    QPointer<QWidget> keyGuard(key);
    KTPlacement::place(divider, [keyGuard](const QSize &c) {
        const int h = r(c.height() / 3.0);
        // The divider is one pixel wide, 10 pixels right of the key's right edge and a third of
        // the row's height tall.
        const int left = (keyGuard ? keyGuard->geometry().right() + 1 : 0) + 10;
        return QRect(left, r(c.height() / 2.0 - h / 2.0), 1, h);
    });
    divider->show();

    field->setParent(row);
    QPointer<QWidget> dividerGuard(divider);
    KTPlacement::place(field, [dividerGuard](const QSize &c) {
        const int left = (dividerGuard ? dividerGuard->geometry().right() + 1 : 0) + 10;
        // The field is 15 pixels high, centred on the row, starts 10 pixels after the divider and
        // is 60% of the row's width wide.
        return QRect(left, r(c.height() / 2.0 - 7.5), r(0.6 * c.width()), 15);
    });
    field->show();

    auto *eye = new KTRoundedButton(row);
    eye->setObjectName(QStringLiteral("eyeButton"));
    eye->setImageNamed(QStringLiteral("icon_password_invisible"));
    KTPlacement::place(eye, [rowGuard](const QSize &c) {
        const int h = r(c.height() / 3.0);
        return centredAt(rowGuard ? cardFractionInRow(rowGuard, 0.7) : 0, c.height() / 2.0, QSize(h, h));
    });
    // The member pointer picks which field this eye toggles. The eye passes itself so that flip
    // can swap its icon.
    connect(eye, &QPushButton::clicked, this, [this, eye, action] { (this->*action)(eye); });
    eye->show();
}

void KTUpdatePasswordsViewController::layoutViews()
{
    KTBaseViewController::layoutViews();
    QWidget *content = contentView();
    KTSceneBackdrop::addScenery(content, kBackground);
    QPushButton *back = btnBack();
    back->setParent(content);
    KTPlacement::place(back, KTSceneBackdrop::backButtonPlacement());
    back->show();

    QWidget *card = containerView();
    card->setParent(content);
    // The card is two thirds of the content's height and 1.375 times as wide as it is high: a
    // 600-high card is 825 wide.
    KTPlacement::place(card, KTRule().heightOf(2.0 / 3).widthByOwnHeight(1.375).centre());
    card->show();

    QLabel *title = txtTitile();
    title->setParent(card);
    KTPlacement::place(title, [](const QSize &c, const QWidget *self) {
        // Centred horizontally at one eighth of the card's height. At 600 that is y 75, with the
        // label's own hint as its size.
        return centredAt(c.width() / 2.0, 0.125 * c.height(), self->sizeHint());
    });
    title->show();

    // The three rows differ only in their widget, field, toggle and vertical centre, so one loop
    // builds them all.
    const struct {
        QWidget *row;
        KTSecureTextField *field;
        void (KTUpdatePasswordsViewController::*action)(QPushButton *);
        double centreY;
    } rows[] = {
        {oldPasswordContainerView(), txtOldPassword(), &KTUpdatePasswordsViewController::oldPasswordSwitch, 0.275},
        {enterNewPasswordContainerView(), txtNewPassword(), &KTUpdatePasswordsViewController::enterNewPasswordSwitch,
         0.425},
        {againPasswordContainerView(), txtAgainPassword(), &KTUpdatePasswordsViewController::againPasswordSwitch,
         0.575},
    };
    for (const auto &row : rows) {
        row.row->setParent(card);
        const double centreY = row.centreY;
        KTPlacement::place(row.row, [centreY](const QSize &c) {
            // A row is 9% of the card's height and 7.5 times as wide: on a 600-high card, 54 by
            // 405.
            const int h = r(0.09 * c.height());
            return centredAt(c.width() / 2.0, centreY * c.height(), QSize(r(7.5 * h), h));
        });
        buildRow(row.row, row.field, row.action);
        row.row->show();
    }

    KTRoundedButton *submit = btnSubmit();
    submit->setParent(card);
    KTPlacement::place(submit, [](const QSize &c) {
        const int h = r(0.09 * c.height());
        // Same height as a row, 19/6 as wide: 54 high gives r(171) = 171 wide, centred at y 435 on
        // a 600-high card.
        return centredAt(c.width() / 2.0, 0.725 * c.height(), QSize(r(19.0 / 6 * h), h));
    });
    submit->show();

    KTTipLabel *tip = txtTip();
    tip->setParent(content);
    QPointer<QWidget> cardGuard(card);
    QPointer<QWidget> submitGuard(submit);
    // The tip lives in the content view, not the card, so it is placed from the card's geometry.
    // It sits 20 pixels below the submit button's bottom edge, 60 pixels in from each side of the
    // card, and 48 high, enough for two lines.
    KTPlacement::place(tip, [cardGuard, submitGuard](const QSize &) {
        if (!cardGuard || !submitGuard)
            return QRect();
        const QRect cardRect = cardGuard->geometry();
        const int top = cardRect.top() + submitGuard->geometry().bottom() + 1 + 20;
        return QRect(cardRect.left() + 60, top, cardRect.width() - 120, 48);
    });
    tip->show();
}

void KTUpdatePasswordsViewController::viewWillLayout()
{
    KTBaseViewController::viewWillLayout();
    // Returns early before the first layoutViews has created the rows and the submit button.
    if (!m_oldPasswordContainerView || !m_btnSubmit)
        return;
    // Half the current height gives the rows fully round ends; a 54-high row gets radius 27.
    for (KTRoundedView *row : {m_oldPasswordContainerView.data(), m_enterNewPasswordContainerView.data(),
                               m_againPasswordContainerView.data()})
        row->setCornerRadius(row->height() / 2.0);
    // The title's size is half a row's height, so 27 for a 54-high row. It scales with the card.
    txtTitile()->setFont(KTViewStyle::systemFont(0.5 * oldPasswordContainerView()->height(), true));
    // The submit title is set again at 0.4 of the button's height: 21.6 for a 54-high button.
    KTButtonCustom::setTitle(btnSubmit(), KTLocalizedString(QStringLiteral("SUBMIT_PASSWORDS")),
                             KTViewStyle::systemFont(0.4 * btnSubmit()->height(), true), Qt::white);
}

void KTUpdatePasswordsViewController::viewDidAppear()
{
    KTBaseViewController::viewDidAppear();
    // The caret goes to the first field each time the screen appears.
    txtOldPassword()->becomeFirst();
}

void KTUpdatePasswordsViewController::backToPreview()
{
    if (KTBaseNavigationController *nav = navigationController())
        nav->popViewController();
}

void KTUpdatePasswordsViewController::flip(KTSecureTextField *field, QPushButton *sender)
{
    // The eye icon follows the new mode: "invisible" while the text is hidden, "visible" while it
    // shows.
    field->setSecureTextEntry(!field->secureTextEntry());
    if (auto *button = qobject_cast<KTRoundedButton *>(sender)) {
        button->setImageNamed(field->secureTextEntry() ? QStringLiteral("icon_password_invisible")
                                                       : QStringLiteral("icon_password_visible"));
    }
}

void KTUpdatePasswordsViewController::oldPasswordSwitch(QPushButton *sender)
{
    flip(txtOldPassword(), sender);
}

void KTUpdatePasswordsViewController::enterNewPasswordSwitch(QPushButton *sender)
{
    flip(txtNewPassword(), sender);
}

void KTUpdatePasswordsViewController::againPasswordSwitch(QPushButton *sender)
{
    flip(txtAgainPassword(), sender);
}

void KTUpdatePasswordsViewController::setTip(const QString &text)
{
    txtTip()->setText(text);
}

bool KTUpdatePasswordsViewController::validatePwdLegal(const QString &text)
{
    // The rule needs at least one upper-case letter, at least one lower-case letter and six or
    // more characters of any kind, line breaks included. "Abcdef" passes; "abcdef" and "Abc12"
    // fail.
    static const QRegularExpression rule(QStringLiteral("^(?=.*[A-Z])(?=.*[a-z])[\\s\\S]{6,}$"));
    // The expression has to match the whole text, as the platform predicate demands.
    const QRegularExpressionMatch match = rule.match(text);
    return match.hasMatch() && match.capturedStart() == 0 && match.capturedLength() == text.size();
}

bool KTUpdatePasswordsViewController::validateInput()
{
    const QString oldPassword = txtOldPassword()->stringValue();
    const QString newPassword = txtNewPassword()->stringValue();
    const QString again = txtAgainPassword()->stringValue();
    QString failure;
    // Checks run in this order and the first failure wins. All three filled in comes before the
    // format check, the format before the match, and the match before the comparison with the old
    // password.
    if (oldPassword.isEmpty())
        failure = KTLocalizedString(QStringLiteral("ENTER_OLD_PASSWORDS"));
    else if (newPassword.isEmpty())
        failure = KTLocalizedString(QStringLiteral("ENTER_NEW_PASSWORDS"));
    else if (again.isEmpty())
        failure = KTLocalizedString(QStringLiteral("ENTER_NEW_PASSWORDS_AGAIN"));
    else if (!validatePwdLegal(newPassword) || !validatePwdLegal(again))
        failure = KTLocalizedString(QStringLiteral("LEGAL_PASSWORDS"));
    else if (newPassword != again)
        failure = KTLocalizedString(QStringLiteral("PASSWORDS_NOT_MATCH"));
    else if (oldPassword == newPassword)
        failure = KTLocalizedString(QStringLiteral("PASSWORDS_OLD_NEW_NOT_SAME"));
    // failure stays a null QString only when every check passed.
    if (failure.isNull())
        return true;
    setTip(failure);
    return false;
}

void KTUpdatePasswordsViewController::submitPwds()
{
    // A change already on its way, or done, is not sent again.
    if (m_submitting || m_changed)
        return;
    // A failed check leaves its tip set and sends nothing, and m_submitting stays false.
    if (!validateInput())
        return;
    KTNetAPIClient *client = KTNetAPIClientManager::sharedInstance().defaultClient();
    if (!client) {
        setTip(KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL")));
        return;
    }
    // The id comes from the preferences entry written by the sign-in flow. A missing entry reads
    // as 0.
    const qint64 userId = KTPreferences::sharedInstance().value(QStringLiteral("user_id")).toLongLong();
    const QVariantMap body{{QStringLiteral("old_password"), txtOldPassword()->stringValue()},
                           {QStringLiteral("new_password"), txtNewPassword()->stringValue()}};
    m_submitting = true;
    // m_submitting is set before this call and cleared in both reply handlers, so Return and
    // clicks do nothing while the change is on its way.
    client->PUT(
        QStringLiteral("/account/api/v1/user/%1").arg(userId), body,
        [this](const QJsonValue &) {
            m_submitting = false;
            m_changed = true;
            // After a successful change, the screen is popped and the app fades back to its
            // entrance.
            if (KTBaseNavigationController *nav = navigationController())
                nav->popViewController();
            if (AppDelegate *app = AppDelegate::sharedInstance())
                app->fadeToEntrance();
        },
        [this](int, const QString &message, const KTError &) {
            m_submitting = false;
            // This one server message gets the localized PASSWORDS_OLD_WRONG tip; any other
            // non-empty message is shown as the server gave it.
            if (message == QStringLiteral("旧密码错误"))
                setTip(KTLocalizedString(QStringLiteral("PASSWORDS_OLD_WRONG")));
            else if (!message.isEmpty())
                setTip(message);
            else // no reply to speak of (offline, time-out): the old tip would be misleading
                setTip(KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL")));
        },
        {}, this);
}

void KTUpdatePasswordsViewController::textField(KTSecureTextField *field, const QString &text)
{
    if (!field)
        return;
    // An over-long edit puts back the field's last accepted text, which is empty if there was none
    // yet. setStringValue raises no textEdited, so this does not come back here.
    if (text.size() > kMaxPasswordLength) {
        // Cutting a longer text short would store a password the student never typed.
        field->setStringValue(m_acceptedTexts.value(field));
        setTip(KTLocalizedString(QStringLiteral("PASSWORDS_TOO_LONG")));
        return;
    }
    // Each field's accepted text is kept on its own, keyed by the field.
    m_acceptedTexts.insert(field, text);
}

void KTUpdatePasswordsViewController::editFinished()
{
    submitPwds();
}

void KTUpdatePasswordsViewController::tabTextField(KTSecureTextField *field)
{
    // Tab cycles old, then new, then again, then back to old. Because becomeFirst moves the focus,
    // the field's event filter consumes the Tab instead of letting the field move on too.
    if (field == m_txtOldPassword)
        txtNewPassword()->becomeFirst();
    else if (field == m_txtNewPassword)
        txtAgainPassword()->becomeFirst();
    else if (field == m_txtAgainPassword)
        txtOldPassword()->becomeFirst();
}
