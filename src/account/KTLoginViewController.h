#pragma once

#include "KTLoginSwitchViewDelegate.h"
#include "KTSecureTextFieldDelegate.h"
#include "shell/KTBaseViewController.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVariantAnimation;
class KTCaptchaFlow;
class KTLoginSwitchView;
class KTSignInFlow;
class KTRoundedButton;
class KTRoundedView;
class KTSecureTextField;

// The root screen of the entrance window: sign-in with account and password (tab 0) or with a
// mobile number and a captcha sent to it (tab 1). A successful sign-in runs the server-side
// set-up; only when that succeeds are the user and the account remembered, the user logged in
// to the video-meeting service and the main window opened.
//
// The requests are KTSignInFlow's and KTCaptchaFlow's; the screen wires them to its views.
// One sign-in at a time: presses of the login button, and Return, are ignored while one runs.
class KTLoginViewController : public KTBaseViewController, public KTLoginSwitchViewDelegate,
                              public KTSecureTextFieldDelegate {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 270;
    static constexpr int kContentHeight = 368;
    static constexpr int kCaptchaLockMs = 30000;

    // Makes this screen the entrance window's root (KTEntranceViewController's root factory).
    // Start-up calls it once before the first entrance window is made.
    static void registerAsEntranceRoot();

    KTLoginSwitchView *loginSwitchView();
    QScrollArea *formScrollView();
    QWidget *normalLoginContainerView();
    QWidget *captchaContainerView();
    QLineEdit *accountTextField();
    KTSecureTextField *passwordTextField();
    QLineEdit *mobileTextField();
    QLineEdit *captchaTextFeild();
    KTRoundedButton *loginButton();

    void e__login();
    void e__sendCaptcha(QPushButton *sender);
    void e__passwordSwitch(QPushButton *sender);
    void p__normalLogin();
    void p__captchaLogin();
    // A student's edit of the account, mobile or captcha field.
    void textFieldDidChange();

    // KTLoginSwitchViewDelegate
    void switchView(KTLoginSwitchView *switchView, long index) override;
    // KTSecureTextFieldDelegate
    void textField(KTSecureTextField *textField, const QString &text) override;
    void editFinished() override;
    void tabTextField(KTSecureTextField *textField) override;

    bool isSigningIn() const;
    KTSignInFlow *signInFlow() const { return m_signInFlow; }
    KTCaptchaFlow *captchaFlow() const { return m_captchaFlow; }
    // How long the send-captcha button stays disabled after a captcha was sent.
    int captchaLockMs() const { return m_captchaLockMs; }
    void setCaptchaLockMs(int ms) { m_captchaLockMs = ms; }

protected:
    void setupData() override;
    void layoutViews() override;
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setLoginButtonEnabled(bool enabled);
    void applyTabRule();
    QWidget *buildRow(QWidget *form, int index);
    void showFormOf(long index);
    QPushButton *sendCaptchaButton();
    QPushButton *passwordSwitchButton();

    QPointer<KTLoginSwitchView> m_loginSwitchView;
    QPointer<QScrollArea> m_formScrollView;
    QPointer<QWidget> m_formDocumentView;
    QPointer<KTRoundedView> m_normalLoginContainerView;
    QPointer<KTRoundedView> m_captchaContainerView;
    QPointer<QLineEdit> m_accountTextField;
    QPointer<KTSecureTextField> m_passwordTextField;
    QPointer<QLineEdit> m_mobileTextField;
    QPointer<QLineEdit> m_captchaTextFeild;
    QPointer<KTRoundedButton> m_loginButton;
    QPointer<QPushButton> m_sendCaptchaButton;
    QPointer<QPushButton> m_passwordSwitchButton;
    QPointer<QLabel> m_logoView;
    QPointer<QVariantAnimation> m_scrollAnimation;
    KTSignInFlow *m_signInFlow = nullptr;
    KTCaptchaFlow *m_captchaFlow = nullptr;
    QPointer<QPushButton> m_captchaSender;
    int m_captchaLockMs = kCaptchaLockMs;
};
