/*
 * Builds the login screen and wires it to the sign-in and captcha flows. Each view getter makes
 * its widget on first call and keeps it in a QPointer; layoutViews stacks the logo, the tab row, a
 * scroll area whose document holds the password form in its left half and the captcha form in its
 * right, and the login button. A tab press reaches switchView, which slides the scroll bar to the
 * chosen half; tab changes and field edits re-run the login-button rule. setupData must run before
 * any sign-in or captcha method, since it creates both flows.
 */
#include "KTLoginViewController.h"

#include "KTCaptchaFlow.h"
#include "KTLoginSwitchView.h"
#include "KTSecureTextField.h"
#include "KTSignInFlow.h"
#include "platform/KTDispatch.h"
#include "platform/KTEasing.h"
#include "platform/KTPlacement.h"
#include "platform/KTPreferences.h"
#include "shell/AppDelegate.h"
#include "shell/KTBundle.h"
#include "shell/KTButtonCustom.h"
#include "shell/KTEntranceViewController.h"
#include "shell/KTImage.h"
#include "shell/KTLanguageManager.h"
#include "shell/KTToast.h"
#include "shell/views/KTRoundedButton.h"
#include "shell/views/KTRoundedView.h"
#include "shell/views/KTViewStyle.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

namespace {

const QColor kFormGrey(189, 189, 189);
const QColor kCaptchaTitle(83, 106, 159);
const QColor kLoginEnabled(254, 194, 44);
const QColor kLoginDisabled(254, 218, 128);
constexpr int kRowHeight = 51;
// Two rows of kRowHeight with the one-pixel gap between them: 51 + 1 + 51 = 103, the form's full
// height.
constexpr int kFormHeight = 103;
constexpr int kFieldBottomGap = 10;
constexpr int kSwitchDurationMs = 200;

bool japanese()
{
    return KTLanguageManager::sharedInstance().currentLanguage() == KTLanguageManager::Japanese;
}

// Borderless, with a transparent base so the white row behind it shows through; the placeholder is
// looked up by key, and the macOS focus ring is turned off.
QLineEdit *makePlainField(const QString &placeholderKey)
{
    auto *field = new QLineEdit;
    field->setFrame(false);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette pal = field->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(pal);
    field->setPlaceholderText(KTLocalizedString(placeholderKey));
    return field;
}

// A failure the student can act on: the server's words, else a plain note that the network
// failed (a time-out or no connection brings no message).
void toastFailure(const QString &message)
{
    KTToast::show(message.isEmpty() ? KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL")) : message);
}

// The student has begun to sign in: the start-up no longer restores the stored user over the
// form with a token the keyring hands over late.
void noteSignInBegun()
{
    // Without an AppDelegate instance nothing is noted.
    if (AppDelegate *app = AppDelegate::sharedInstance())
        app->signInBegun();
}

// The window onto the two forms. Only the tab switch scrolls it: moving the focus (a form
// hidden while it held the focus hands it on) must not scroll it the way a scroll area does.
class KTFormScrollArea : public QScrollArea {
protected:
    // Calls QWidget's version directly, skipping QScrollArea's, which would scroll to bring the
    // newly focused child into view.
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

} // namespace

void KTLoginViewController::registerAsEntranceRoot()
{
    // The factory makes a new controller each time it is called.
    KTEntranceViewController::setRootFactory([] { return create<KTLoginViewController>(); });
}

void KTLoginViewController::setupData()
{
    KTBaseViewController::setupData();
    m_signInFlow = new KTSignInFlow(this);
    // Connections use this controller as context, so they end when it is destroyed.
    connect(m_signInFlow, &KTSignInFlow::failed, this, &toastFailure);
    connect(m_signInFlow, &KTSignInFlow::signedIn, this, [this] {
        // The guard is checked again after fadeToMain returns, so the password is cleared only if
        // this controller still exists.
        QPointer<KTLoginViewController> self(this);
        if (AppDelegate *app = AppDelegate::sharedInstance())
            app->fadeToMain();
        if (self)
            passwordTextField()->setStringValue(QString());
    });

    m_captchaFlow = new KTCaptchaFlow(this);
    // Re-enables whichever button last asked for a captcha; m_captchaSender is a QPointer, so a
    // destroyed button is skipped.
    auto enableSender = [this] {
        if (m_captchaSender)
            m_captchaSender->setEnabled(true);
    };
    // On noMobile the button is re-enabled at once, with no toast.
    connect(m_captchaFlow, &KTCaptchaFlow::noMobile, this, enableSender);
    connect(m_captchaFlow, &KTCaptchaFlow::failed, this, [enableSender](const QString &message) {
        toastFailure(message);
        enableSender();
    });
    connect(m_captchaFlow, &KTCaptchaFlow::sent, this, [this, enableSender] {
        KTToast::show(KTLocalizedString(QStringLiteral("CAPTCHA_SENDED")));
        // After a successful send the button stays disabled for m_captchaLockMs, 30000 ms (30 s)
        // by default; the delay is read now, so setCaptchaLockMs affects only later sends.
        if (m_captchaSender)
            KTDispatch::after(m_captchaLockMs, m_captchaSender, enableSender);
    });
}

bool KTLoginViewController::isSigningIn() const
{
    // Needs setupData to have run, since m_signInFlow starts as null.
    return m_signInFlow->isSigningIn();
}

KTLoginSwitchView *KTLoginViewController::loginSwitchView()
{
    if (!m_loginSwitchView) {
        // Title order fixes the tab indices the rest of this file uses: 0 is password sign-in, 1
        // is captcha sign-in.
        m_loginSwitchView = KTBaseView::create<KTLoginSwitchView>(
            QStringList{KTLocalizedString(QStringLiteral("LOGIN_PASSWORD")),
                        KTLocalizedString(QStringLiteral("LOGIN_CAPTCHA"))});
        m_loginSwitchView->setDelegate(this);
    }
    return m_loginSwitchView;
}

QScrollArea *KTLoginViewController::formScrollView()
{
    if (!m_formScrollView) {
        auto *scroll = new KTFormScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // With widget resizing off, the document keeps the double width set in layoutViews and
        // eventFilter instead of being fitted to the viewport; the hidden horizontal scroll bar
        // still sets which half shows.
        scroll->setWidgetResizable(false);
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setAutoFillBackground(false);
        // Only the tab switch moves the forms: no wheel or trackpad scrolling.
        scroll->viewport()->installEventFilter(this);
        m_formDocumentView = new QWidget;
        m_formDocumentView->setAutoFillBackground(false);
        scroll->setWidget(m_formDocumentView);
        m_formScrollView = scroll;
    }
    return m_formScrollView;
}

QWidget *KTLoginViewController::normalLoginContainerView()
{
    // The grey fill is what shows through the one-pixel gap between rows.
    if (!m_normalLoginContainerView)
        m_normalLoginContainerView = new KTRoundedView(kFormGrey);
    return m_normalLoginContainerView;
}

QWidget *KTLoginViewController::captchaContainerView()
{
    if (!m_captchaContainerView)
        m_captchaContainerView = new KTRoundedView(kFormGrey);
    return m_captchaContainerView;
}

QLineEdit *KTLoginViewController::accountTextField()
{
    if (!m_accountTextField) {
        m_accountTextField = makePlainField(QStringLiteral("ACCOUNT_PLACEHOLDER"));
        KTPreferences &prefs = KTPreferences::sharedInstance();
        if (prefs.contains(QStringLiteral("account"))) {
            m_accountTextField->setText(prefs.value(QStringLiteral("account")).toString());
            // With an account filled in, the window's first focus goes past it to the password;
            // a click still edits it.
            m_accountTextField->setFocusPolicy(Qt::ClickFocus);
        }
    }
    return m_accountTextField;
}

KTSecureTextField *KTLoginViewController::passwordTextField()
{
    if (!m_passwordTextField) {
        // The secure field reports edits through its delegate methods, not textEdited, so
        // viewDidLoad connects only the three plain fields.
        m_passwordTextField = KTBaseView::create<KTSecureTextField>();
        m_passwordTextField->setPlaceholderString(KTLocalizedString(QStringLiteral("PASSWORD_PLACEHOLDER")));
        m_passwordTextField->setSecureTextEntry(true);
        m_passwordTextField->setDelegate(this);
    }
    return m_passwordTextField;
}

QLineEdit *KTLoginViewController::mobileTextField()
{
    if (!m_mobileTextField) {
        m_mobileTextField = makePlainField(QStringLiteral("MOBILE_PLACEHOLDER"));
        if (japanese())
            m_mobileTextField->setFont(KTViewStyle::systemFont(10));
    }
    return m_mobileTextField;
}

QLineEdit *KTLoginViewController::captchaTextFeild()
{
    if (!m_captchaTextFeild) {
        m_captchaTextFeild = makePlainField(QStringLiteral("CAPTCHA_PLACEHOLDER"));
        if (japanese())
            m_captchaTextFeild->setFont(KTViewStyle::systemFont(7));
        // Return here goes straight to p__captchaLogin, without e__login's tab check.
        connect(m_captchaTextFeild, &QLineEdit::returnPressed, this, [this] { p__captchaLogin(); });
    }
    return m_captchaTextFeild;
}

KTRoundedButton *KTLoginViewController::loginButton()
{
    if (!m_loginButton) {
        m_loginButton = new KTRoundedButton;
        m_loginButton->setObjectName(QStringLiteral("loginButton"));
        m_loginButton->setCornerRadius(16);
        m_loginButton->setDisabledLook(KTRoundedButton::DisabledLook::Own);
        KTButtonCustom::setTitle(m_loginButton, KTLocalizedString(QStringLiteral("LOGIN")),
                                 KTViewStyle::systemFont(12), Qt::white);
        connect(m_loginButton, &QPushButton::clicked, this, [this] { e__login(); });
        // m_loginButton is already assigned, so setLoginButtonEnabled's own call to loginButton()
        // returns this button; it starts disabled until a rule enables it.
        setLoginButtonEnabled(false);
    }
    return m_loginButton;
}

QPushButton *KTLoginViewController::sendCaptchaButton()
{
    if (!m_sendCaptchaButton) {
        auto *button = new KTRoundedButton;
        button->setObjectName(QStringLiteral("sendCaptchaButton"));
        KTButtonCustom::setTitle(button, KTLocalizedString(QStringLiteral("GET_CAPTCHA")), KTViewStyle::systemFont(10),
                                 kCaptchaTitle);
        // The button passes itself so e__sendCaptcha knows which one to disable and later
        // re-enable.
        connect(button, &QPushButton::clicked, this, [this, button] { e__sendCaptcha(button); });
        m_sendCaptchaButton = button;
    }
    return m_sendCaptchaButton;
}

QPushButton *KTLoginViewController::passwordSwitchButton()
{
    if (!m_passwordSwitchButton) {
        auto *button = new KTRoundedButton;
        button->setObjectName(QStringLiteral("passwordSwitchButton"));
        button->setImageNamed(QStringLiteral("icon_password_invisible"));
        connect(button, &QPushButton::clicked, this, [this, button] { e__passwordSwitch(button); });
        m_passwordSwitchButton = button;
    }
    return m_passwordSwitchButton;
}

QWidget *KTLoginViewController::buildRow(QWidget *form, int index)
{
    auto *row = new KTRoundedView(Qt::white, form);
    // Row 0 spans y 0 to 50 and row 1 y 52 to 102, filling the 103-pixel form.
    KTPlacement::place(row, [index](const QSize &c) {
        // One pixel apart, so that the form's grey shows as a line between the rows.
        return QRect(0, index * (kRowHeight + 1), c.width(), kRowHeight);
    });
    row->show();
    return row;
}

void KTLoginViewController::layoutViews()
{
    KTBaseViewController::layoutViews();
    view()->setFixedSize(kContentWidth, kContentHeight);
    QWidget *content = contentView();

    m_logoView = new QLabel(content);
    m_logoView->setObjectName(QStringLiteral("logo"));
    m_logoView->setPixmap(KTImage::named(QStringLiteral("icon_logo_normal")).pixmap(QSize(180, 60)));
    m_logoView->setScaledContents(true);
    KTPlacement::place(m_logoView, [](const QSize &) { return QRect(20, 28, 180, 60); });
    m_logoView->show();

    KTLoginSwitchView *tabs = loginSwitchView();
    tabs->setParent(content);
    QPointer<QLabel> logo = m_logoView;
    KTPlacement::place(tabs, [logo](const QSize &, const QWidget *self) {
        // A logo at y 28 and 60 high has geometry().bottom() 87, so the tabs start at 87 + 1 + 20
        // = 108; the fallback 88 gives the same 108 if the logo is gone.
        const int top = (logo ? logo->geometry().bottom() + 1 : 88) + 20;
        return QRect(20, top, 156, self->sizeHint().height());
    });
    tabs->show();

    QScrollArea *scroll = formScrollView();
    scroll->setParent(content);
    QPointer<KTLoginSwitchView> tabsGuard = tabs;
    KTPlacement::place(scroll, [tabsGuard](const QSize &c) {
        // The form area starts 4 pixels below the tab row, inset 22 pixels on each side,
        // kFormHeight tall.
        const int top = (tabsGuard ? tabsGuard->geometry().bottom() + 1 : 0) + 4;
        return QRect(22, top, c.width() - 44, kFormHeight);
    });
    scroll->show();

    // The document holds both forms side by side, each as wide as the window onto them.
    QWidget *document = m_formDocumentView;
    // eventFilter repeats this sizing on every viewport resize, so the two halves keep matching
    // the viewport width.
    document->resize(2 * scroll->viewport()->width(), scroll->viewport()->height());
    QWidget *normalForm = normalLoginContainerView();
    normalForm->setParent(document);
    KTPlacement::place(normalForm, [](const QSize &c) { return QRect(0, 0, c.width() / 2, c.height()); });
    QWidget *captchaForm = captchaContainerView();
    captchaForm->setParent(document);
    KTPlacement::place(captchaForm, [](const QSize &c) {
        return QRect(c.width() / 2, 0, c.width() - c.width() / 2, c.height());
    });

    auto fieldRule = [](int width) {
        return [width](const QSize &c, const QWidget *field) {
            // Each field keeps its size-hint height with its bottom 10 pixels above the row's;
            // with a hint of 21 in a 51-high row it sits at y 20. A width of -1 takes the full row
            // width.
            const int h = field->sizeHint().height();
            return QRect(0, c.height() - kFieldBottomGap - h, width < 0 ? c.width() : width, h);
        };
    };
    // Right edge on the row's, centred on `beside`'s centre line.
    auto besideRule = [](QWidget *beside, QSize fixed) {
        QPointer<QWidget> guard(beside);
        return [guard, fixed](const QSize &c, const QWidget *self) {
            // An invalid size such as QSize() falls back to the size hint, as for the send button;
            // the eye button gets a fixed 30 by 30.
            const QSize s = fixed.isValid() ? fixed : self->sizeHint();
            // beside shares the row as parent, so its geometry is in the same coordinates; if it
            // is gone the row's middle is used.
            const int centre = guard ? guard->geometry().center().y() : c.height() / 2;
            return QRect(c.width() - s.width(), centre - s.height() / 2, s.width(), s.height());
        };
    };

    QWidget *accountRow = buildRow(normalForm, 0);
    QLineEdit *account = accountTextField();
    account->setParent(accountRow);
    KTPlacement::place(account, fieldRule(-1));
    account->show();

    QWidget *passwordRow = buildRow(normalForm, 1);
    KTSecureTextField *password = passwordTextField();
    password->setParent(passwordRow);
    KTPlacement::place(password, fieldRule(200));
    password->show();
    QPushButton *eye = passwordSwitchButton();
    eye->setParent(passwordRow);
    KTPlacement::place(eye, besideRule(password, QSize(30, 30)));
    eye->show();

    QWidget *mobileRow = buildRow(captchaForm, 0);
    QLineEdit *mobile = mobileTextField();
    mobile->setParent(mobileRow);
    KTPlacement::place(mobile, fieldRule(-1));
    mobile->show();

    QWidget *captchaRow = buildRow(captchaForm, 1);
    QLineEdit *captcha = captchaTextFeild();
    captcha->setParent(captchaRow);
    KTPlacement::place(captcha, fieldRule(200));
    captcha->show();
    QPushButton *send = sendCaptchaButton();
    send->setParent(captchaRow);
    KTPlacement::place(send, besideRule(captcha, QSize()));
    send->show();

    normalForm->show();
    // The form that is out of view is hidden, so that Tab never lands in it.
    captchaForm->hide();

    KTRoundedButton *login = loginButton();
    login->setParent(content);
    QPointer<QScrollArea> scrollGuard = scroll;
    KTPlacement::place(login, [scrollGuard](const QSize &c) {
        // The login button sits 40 pixels below the form area, inset 24 pixels each side, 32 high.
        const int top = (scrollGuard ? scrollGuard->geometry().bottom() + 1 : 0) + 40;
        return QRect(24, top, c.width() - 48, 32);
    });
    login->show();
}

void KTLoginViewController::viewDidLoad()
{
    KTBaseViewController::viewDidLoad();
    // textEdited fires only on the student's typing, not on setText, so the stored account filled
    // in by accountTextField does not re-run the rule by itself.
    for (QLineEdit *field : {accountTextField(), mobileTextField(), captchaTextFeild()})
        connect(field, &QLineEdit::textEdited, this, [this] { textFieldDidChange(); });
}

bool KTLoginViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Only these two are looked at: the viewport also reports events while the scroll area
    // around it is being destroyed, when the scroll area must not be touched any more.
    const QEvent::Type type = event->type();
    if ((type == QEvent::Wheel || type == QEvent::Resize) && m_formScrollView
        && watched == m_formScrollView->viewport()) {
        // Swallowing wheel events keeps wheel and trackpad from moving the forms; the event never
        // reaches the base filter.
        if (type == QEvent::Wheel)
            return true;
        if (m_formDocumentView) {
            const QSize size = m_formScrollView->viewport()->size();
            m_formDocumentView->resize(2 * size.width(), size.height());
            // The offset is reset to the current tab's half without animation: a 226-wide viewport
            // on tab 1 gives a 452-wide document and value 226.
            m_formScrollView->horizontalScrollBar()->setValue(int(loginSwitchView()->currentIndex()) * size.width());
        }
    }
    return KTBaseViewController::eventFilter(watched, event);
}

void KTLoginViewController::setLoginButtonEnabled(bool enabled)
{
    KTRoundedButton *button = loginButton();
    button->setEnabled(enabled);
    button->setBackgroundColor(enabled ? kLoginEnabled : kLoginDisabled);
}

void KTLoginViewController::applyTabRule()
{
    const long tab = loginSwitchView()->currentIndex();
    const bool passwordReady = !accountTextField()->text().isEmpty() && !passwordTextField()->stringValue().isEmpty();
    const bool captchaReady = !mobileTextField()->text().isEmpty() && !captchaTextFeild()->text().isEmpty();
    // Only the current tab's form counts: with account and password filled but tab 1 current and
    // the mobile field empty, login stays disabled; any index other than 0 or 1 disables it.
    setLoginButtonEnabled((passwordReady && tab == 0) || (captchaReady && tab == 1));
}

void KTLoginViewController::textFieldDidChange()
{
    noteSignInBegun();
    applyTabRule();
}

void KTLoginViewController::textField(KTSecureTextField *, const QString &)
{
    noteSignInBegun();
    // The password rule looks at the password form only, whatever tab is current.
    setLoginButtonEnabled(!accountTextField()->text().isEmpty() && !passwordTextField()->stringValue().isEmpty());
}

void KTLoginViewController::editFinished()
{
    // Finishing the password edit signs in with the password form directly, whatever tab is
    // current and whether or not the login button is enabled.
    p__normalLogin();
}

// Nothing is done when the secure field reports Tab.
void KTLoginViewController::tabTextField(KTSecureTextField *)
{
}

void KTLoginViewController::showFormOf(long index)
{
    // Both forms are shown during the slide so neither half is blank while it moves past.
    normalLoginContainerView()->setVisible(true);
    captchaContainerView()->setVisible(true);
    QScrollBar *bar = formScrollView()->horizontalScrollBar();
    const int half = m_formDocumentView ? m_formDocumentView->width() / 2 : 0;
    // Stopping a running slide ends it without emitting finished (and DeleteWhenStopped disposes
    // of it), so only the newest slide sets visibility; the new one starts from the bar's current
    // value.
    if (m_scrollAnimation)
        m_scrollAnimation->stop();
    auto *animation = new QVariantAnimation(this);
    m_scrollAnimation = animation;
    animation->setDuration(kSwitchDurationMs);
    animation->setEasingCurve(KTEaseInEaseOut());
    animation->setStartValue(bar->value());
    // With a document 452 wide, half is 226, so tab 1 ends at 226 and tab 0 at 0.
    animation->setEndValue(int(index) * half);
    QPointer<QScrollBar> barGuard(bar);
    connect(animation, &QVariantAnimation::valueChanged, this, [barGuard](const QVariant &value) {
        if (barGuard)
            barGuard->setValue(value.toInt());
    });
    connect(animation, &QVariantAnimation::finished, this, [this, index] {
        // If the tab row's index has moved on from this slide's target, both forms stay visible.
        if (loginSwitchView()->currentIndex() != index)
            return;
        normalLoginContainerView()->setVisible(index == 0);
        captchaContainerView()->setVisible(index == 1);
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void KTLoginViewController::switchView(KTLoginSwitchView *, long index)
{
    noteSignInBegun();
    showFormOf(index);
    applyTabRule();
}

void KTLoginViewController::e__login()
{
    // Indices other than 0 or 1 do nothing.
    if (loginSwitchView()->currentIndex() == 0)
        p__normalLogin();
    else if (loginSwitchView()->currentIndex() == 1)
        p__captchaLogin();
}

void KTLoginViewController::e__passwordSwitch(QPushButton *sender)
{
    KTSecureTextField *field = passwordTextField();
    field->setSecureTextEntry(!field->secureTextEntry());
    // A sender that is not a KTRoundedButton, including null, still toggles the field but leaves
    // the icon unchanged.
    if (auto *button = qobject_cast<KTRoundedButton *>(sender)) {
        button->setImageNamed(field->secureTextEntry() ? QStringLiteral("icon_password_invisible")
                                                       : QStringLiteral("icon_password_visible"));
    }
}

void KTLoginViewController::p__normalLogin()
{
    noteSignInBegun();
    const QString account = accountTextField()->text();
    // The fields are not checked here, so empty text is sent as is. The second argument is the
    // account to remember, here the typed account.
    m_signInFlow->signIn(QVariantMap{{QStringLiteral("account"), account},
                       {QStringLiteral("password"), passwordTextField()->stringValue()}},
           account);
}

void KTLoginViewController::p__captchaLogin()
{
    noteSignInBegun();
    // The account remembered after a captcha sign-in is the mobile number it used.
    const QString mobile = mobileTextField()->text();
    m_signInFlow->signIn(QVariantMap{{QStringLiteral("account"), mobile}, {QStringLiteral("captcha"), captchaTextFeild()->text()}},
           mobile);
}

void KTLoginViewController::e__sendCaptcha(QPushButton *sender)
{
    noteSignInBegun();
    const QString typed = mobileTextField()->text();
    // An empty number shows a toast and returns with the button still enabled and no request sent.
    if (typed.isEmpty()) {
        KTToast::show(QStringLiteral("手机号不能为空"));
        return;
    }
    // A null sender falls back to the send button; it stays disabled until a KTCaptchaFlow signal
    // handled in setupData re-enables it.
    m_captchaSender = sender ? sender : sendCaptchaButton();
    m_captchaSender->setEnabled(false);
    m_captchaFlow->send(typed);
}
