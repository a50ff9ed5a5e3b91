/*
 * Drives the real login screen in the entrance window against the demo school by typing, pressing
 * buttons and keys, then checks the layout, the login button's state and colour, the requests the
 * school recorded, the toasts and what a sign-in leaves in preferences, credential store, shared
 * user and meeting service. init gives each test a fresh school, English, signed-out state and no
 * toasts, then fades to the entrance and waits for the login view, so every test starts on the
 * password tab. The helpers reach the screen through the current window controller, so after a
 * successful sign-in login() returns null and onMainWindow() becomes true.
 */
#include "AccountFixture.h"
#include "account/KTLoginSwitchView.h"
#include "account/KTLoginViewController.h"
#include "account/KTSecureTextField.h"
#include "shell/AppDelegate.h"
#include "shell/KTBundle.h"
#include "shell/KTCurrentWindow.h"
#include "shell/KTEntranceViewController.h"
#include "shell/KTEntranceWindow.h"
#include "shell/KTEntranceWindowController.h"
#include "shell/KTLanguageManager.h"
#include "shell/KTMainWindowController.h"
#include "shell/KTUserModel.h"
#include "shell/views/KTRoundedButton.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTcpServer>

using namespace accounttest;
using fake::Envelope;
using fake::HttpRequest;
using fake::HttpResponse;

namespace {

// The login button's background for a usable and an unusable form, compared exactly against
// backgroundColor().
const QColor kEnabled(254, 194, 44);
const QColor kDisabled(254, 218, 128);
const QString kSessions = QStringLiteral("^/account/api/v1/sessions$");

// Listens on a port that loopback picks and closes it again, so a connection to that port is
// refused; the offline row points the REST client there.
quint16 closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

} // namespace

class TestLogin : public QObject {
    Q_OBJECT

    std::unique_ptr<fake::FakeSchool> m_school;
    // Built once in initTestCase and kept for the whole run; openEntrance reaches the app through
    // AppDelegate::sharedInstance().
    std::unique_ptr<AppDelegate> m_app;

    // Null unless the current window is the entrance with the login controller at its root, so
    // QTRY_VERIFY(login()) waits for the entrance to come up.
    KTLoginViewController *login() const
    {
        auto *wc = qobject_cast<KTEntranceWindowController *>(KTCurrentWindow::currentWindowController());
        if (!wc || !wc->entranceViewController())
            return nullptr;
        return qobject_cast<KTLoginViewController *>(wc->entranceViewController()->rootViewController());
    }
    bool onMainWindow() const
    {
        return qobject_cast<KTMainWindowController *>(KTCurrentWindow::currentWindowController()) != nullptr;
    }
    // Found by object name inside the login view; each call goes through login(), so these work
    // only while the entrance is current.
    QPushButton *sendButton() const { return login()->view()->findChild<QPushButton *>("sendCaptchaButton"); }
    QPushButton *eyeButton() const { return login()->view()->findChild<QPushButton *>("passwordSwitchButton"); }

    // A press as the button's own click (QTest's mouse click waits out a double-click interval).
    static void press(QAbstractButton *button) { button->click(); }

    // A student's edit that leaves the text as it was: raises exactly the edit notifications.
    static void touch(QLineEdit *field)
    {
        // End first, so the typed x goes after the existing text and Backspace removes exactly
        // that character.
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClicks(field, QStringLiteral("x"));
        QTest::keyClick(field, Qt::Key_Backspace);
    }
    // The password field holds two line edits, and keys must go to the one on show: the secure one
    // while entry is masked, the plain one otherwise.
    QLineEdit *passwordInput() const
    {
        KTSecureTextField *f = login()->passwordTextField();
        return f->secureTextEntry() ? f->secureTextField() : f->normalTextField();
    }
    void switchTab(long index)
    {
        // Presses the tab's title button, then checks that the switch view moved to that index.
        press(login()->loginSwitchView()->titleButtonArray().at(int(index)));
        QCOMPARE(login()->loginSwitchView()->currentIndex(), index);
    }
    void openEntrance()
    {
        // Waits first for the login controller and then for its view to be visible; tests that
        // change the language or preferences call this again to get a screen built with them.
        AppDelegate::sharedInstance()->fadeToEntrance();
        QTRY_VERIFY(login());
        QTRY_VERIFY(login()->view()->isVisible());
    }
    QString captchaFor(const QString &mobile)
    {
        // The captcha the school issued for this number, read from its data; empty until one has
        // been sent.
        return m_school->data().captchas.value(mobile);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(initServices());
        m_app = std::make_unique<AppDelegate>();
        // Registered before any entrance opens, so the entrance is built with the login controller
        // at its root and login() finds it.
        KTLoginViewController::registerAsEntranceRoot();
    }
    void init()
    {
        m_school = std::make_unique<fake::FakeSchool>();
        QVERIFY(startSchool(*m_school));
        resetState(*m_school);
        // English fixes the expected placeholder and toast texts; the captcha language rows change
        // it and reopen the entrance.
        KTLanguageManager::sharedInstance().setCurrentLanguage(KTLanguageManager::English);
        KTUserModel::sharedInstance().copyFromModel(nullptr);
        // Removes the previous test's toasts, so toasts() lists only this test's.
        clearToasts();
        openEntrance();
    }

    void layoutOfTheForm()
    {
        KTLoginViewController *screen = login();
        QCOMPARE(screen->view()->size(), QSize(KTEntranceWindow::kWidth, KTEntranceWindow::kHeight));
        // The switch view sits 20 in and 108 down, which is 28 + 60 + 20.
        QCOMPARE(screen->loginSwitchView()->geometry().topLeft(), QPoint(20, 28 + 60 + 20));
        QCOMPARE(screen->loginSwitchView()->width(), 156);
        const QRect form = screen->formScrollView()->geometry();
        QCOMPARE(form.left(), 22);
        // The form is 22 in and 226 wide, 270 − 44, which leaves 22 on each side.
        QCOMPARE(form.width(), 270 - 44);
        // bottom() is the last pixel row, so bottom() + 1 is the first row below the switch view;
        // the form starts 4 past it.
        QCOMPARE(form.top(), screen->loginSwitchView()->geometry().bottom() + 1 + 4);
        QCOMPARE(form.height(), 103);
        // The login button starts 40 below the form, with the same bottom() + 1 arithmetic.
        QCOMPARE(screen->loginButton()->geometry(), QRect(24, form.bottom() + 1 + 40, 222, 32));
        QCOMPARE(screen->loginButton()->cornerRadius(), 16.0);
        QCOMPARE(screen->loginButton()->font().pixelSize(), 12);
        QCOMPARE(screen->passwordTextField()->width(), 200);
        QVERIFY(screen->passwordTextField()->secureTextEntry());
        QCOMPARE(eyeButton()->size(), QSize(30, 30));
        QCOMPARE(screen->accountTextField()->placeholderText(), KTLocalizedString("ACCOUNT_PLACEHOLDER"));
        QCOMPARE(sendButton()->font().pixelSize(), 10);
        QCOMPARE(sendButton()->palette().color(QPalette::ButtonText), QColor(83, 106, 159));
        // The rows lie one pixel apart inside the grey form.
        QWidget *accountRow = screen->accountTextField()->parentWidget();
        QWidget *passwordRow = screen->passwordTextField()->parentWidget();
        // Two rows of 51 with the second at 52 leave a one-pixel gap: 51 + 1 + 51 = 103, the
        // form's height.
        QCOMPARE(accountRow->geometry(), QRect(0, 0, form.width(), 51));
        QCOMPARE(passwordRow->geometry(), QRect(0, 52, form.width(), 51));
        // The account field ends 10 above the row's bottom edge.
        QCOMPARE(screen->accountTextField()->geometry().bottom() + 1, 51 - 10);
        QVERIFY(!screen->loginButton()->isEnabled());
        QCOMPARE(screen->loginButton()->backgroundColor(), kDisabled);
        // The default lock of 30 s; the lock test shortens it with setCaptchaLockMs.
        QCOMPARE(screen->captchaLockMs(), 30000);
    }

    void passwordSignInCompletes()
    {
        KTLoginViewController *screen = login();
        QTest::keyClicks(screen->accountTextField(), QStringLiteral("harbor.student"));
        QTest::keyClicks(passwordInput(), QStringLiteral("Harbor2024"));
        QVERIFY(screen->loginButton()->isEnabled());
        QCOMPARE(screen->loginButton()->backgroundColor(), kEnabled);
        // A real mouse click here; the other tests use press() to avoid the double-click wait.
        QTest::mouseClick(screen->loginButton(), Qt::LeftButton);
        QTRY_VERIFY(onMainWindow());

        const auto posts = requests(*m_school, "POST", kSessions);
        QCOMPARE(posts.size(), 1);
        // The typed account and password go out together with organization_code and
        // institution_id, neither of which the form asks for.
        QCOMPARE(bodyOf(posts[0]), (QJsonObject{{"account", "harbor.student"},
                                                 {"password", "Harbor2024"},
                                                 {"organization_code", "MV42"},
                                                 {"institution_id", "2001"}}));
        QCOMPARE(posts[0].header("content-type"), QByteArray("application/json"));
        QCOMPARE(posts[0].header("accept"), QByteArray("application/json"));
        QCOMPARE(posts[0].header("x-platform"), QByteArray("PC"));
        // The sign-in itself is sent without a token.
        QVERIFY(!posts[0].hasHeader("authorization"));
        const auto puts = requests(*m_school, "PUT", kSessions);
        QCOMPARE(puts.size(), 1);
        // The set-up names the user, organization and role, each as a string.
        QCOMPARE(bodyOf(puts[0]), (QJsonObject{{"user_id", "5000000123"}, {"organization_id", "1001"}, {"role_id", "3"}}));
        // The set-up carries the token the sign-in handed out in its reply header.
        QVERIFY(m_school->rest().signedIn(puts[0]));

        // The token the last reply handed over is in the credential store and signs in.
        HttpRequest probe;
        // A request that carries only the stored token, used to ask the school whether that token
        // signs in.
        probe.headers.insert("authorization", storedToken().toUtf8());
        QVERIFY(!storedToken().isEmpty());
        QVERIFY(m_school->rest().signedIn(probe));

        KTPreferences &prefs = KTPreferences::sharedInstance();
        QCOMPARE(prefs.value("user_id").toLongLong(), fake::seed::kStudentId);
        QCOMPARE(prefs.value("account").toString(), QStringLiteral("harbor.student"));
        QCOMPARE(KTUserModel::sharedInstance().id(), fake::seed::kStudentId);
        QCOMPARE(KTUserModel::sharedInstance().nickname(), QStringLiteral("林小海"));
        // The meeting service is logged in with the user id and nickname, joined by
        // meetingLogins() as id/nickname.
        QCOMPARE(meetingLogins(), QStringList{QStringLiteral("5000000123/林小海")});
        QVERIFY(toasts().isEmpty());
    }

    void rememberedAccountIsShownButDoesNotEnableTheButton()
    {
        // The screen reads the remembered account when it is built, so the entrance is opened
        // again after setting it.
        KTPreferences::sharedInstance().setValue("account", "harbor.student");
        openEntrance();
        KTLoginViewController *screen = login();
        QCOMPARE(screen->accountTextField()->text(), QStringLiteral("harbor.student"));
        QCOMPARE(screen->accountTextField()->focusPolicy(), Qt::ClickFocus);
        QVERIFY(!screen->loginButton()->isEnabled());
        // One character of password is enough to make the button usable, because the account is
        // already filled in.
        QTest::keyClicks(passwordInput(), QStringLiteral("H"));
        QVERIFY(screen->loginButton()->isEnabled());
        // Return in the password field signs in with what is there.
        QTest::keyClicks(passwordInput(), QStringLiteral("arbor2024"));
        QTest::keyClick(passwordInput(), Qt::Key_Return);
        QTRY_VERIFY(onMainWindow());
    }

    void loginButtonRules_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("captcha");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("edit"); // the field whose edit applies its rule last
        QTest::addColumn<bool>("enabled");

        // Each row fills all four fields, picks a tab and edits one field; edit names the field
        // whose rule has the last word on the button.
        QTest::newRow("password tab, both filled") << "a" << "p" << "" << "" << 0 << "account" << true;
        QTest::newRow("password tab, no password") << "a" << "" << "" << "" << 0 << "account" << false;
        QTest::newRow("password tab, no account") << "" << "p" << "" << "" << 0 << "password" << false;
        // On the password tab a full captcha form does not help, even when the edit is in that
        // form.
        QTest::newRow("password tab, captcha form filled") << "" << "" << "m" << "c" << 0 << "captcha" << false;
        // On the password tab a captcha-form edit leaves the button usable, because the password
        // form is complete.
        QTest::newRow("password tab, a captcha edit") << "a" << "p" << "m" << "" << 0 << "mobile" << true;
        QTest::newRow("captcha tab, both filled") << "" << "" << "m" << "c" << 1 << "captcha" << true;
        QTest::newRow("captcha tab, no captcha") << "" << "" << "m" << "" << 1 << "mobile" << false;
        // On the captcha tab a filled password form does not count when the edit is in the account
        // field.
        QTest::newRow("captcha tab, password form filled") << "a" << "p" << "" << "" << 1 << "account" << false;
        // The password field's own rule looks at the password form whatever the tab.
        QTest::newRow("captcha tab, password edit") << "a" << "p" << "" << "" << 1 << "password" << true;
        QTest::newRow("captcha tab, password edit, no account") << "" << "p" << "m" << "c" << 1 << "password" << false;
    }
    void loginButtonRules()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, mobile);
        QFETCH(QString, captcha);
        QFETCH(int, tab);
        QFETCH(QString, edit);
        QFETCH(bool, enabled);
        KTLoginViewController *screen = login();
        // The texts are set without key presses; touch() then raises one field's edit
        // notifications, and the rule that field applies decides the button.
        screen->accountTextField()->setText(account);
        screen->passwordTextField()->setStringValue(password);
        screen->mobileTextField()->setText(mobile);
        screen->captchaTextFeild()->setText(captcha);
        if (tab == 1)
            switchTab(1);
        // passwordInput() is read after any tab switch, so the edit reaches whichever password
        // line edit is on show.
        QMap<QString, QLineEdit *> fields{{"account", screen->accountTextField()},
                                          {"password", passwordInput()},
                                          {"mobile", screen->mobileTextField()},
                                          {"captcha", screen->captchaTextFeild()}};
        touch(fields.value(edit));
        QCOMPARE(screen->loginButton()->isEnabled(), enabled);
        QCOMPARE(screen->loginButton()->backgroundColor(), enabled ? kEnabled : kDisabled);
    }

    void switchingTabsScrollsTheFormAndAppliesTheTabRule()
    {
        KTLoginViewController *screen = login();
        QTest::keyClicks(screen->accountTextField(), QStringLiteral("a"));
        QTest::keyClicks(passwordInput(), QStringLiteral("p"));
        QVERIFY(screen->loginButton()->isEnabled());
        // The two forms lie side by side in a horizontal scroll area, and the captcha tab scrolls
        // it by one viewport width.
        QScrollBar *bar = screen->formScrollView()->horizontalScrollBar();
        QCOMPARE(bar->value(), 0);
        switchTab(1);
        QVERIFY(!screen->loginButton()->isEnabled());
        // QTRY because the scroll does not land at once; the password form is hidden only after
        // it.
        QTRY_COMPARE(bar->value(), screen->formScrollView()->viewport()->width());
        QTRY_VERIFY(!screen->normalLoginContainerView()->isVisible());
        QVERIFY(screen->captchaContainerView()->isVisible());
        switchTab(0);
        QVERIFY(screen->loginButton()->isEnabled());
        QTRY_COMPARE(bar->value(), 0);
        // The captcha tab's button runs the captcha sign-in even when the password made it usable.
        switchTab(1);
        touch(passwordInput());
        QVERIFY(screen->loginButton()->isEnabled());
        press(screen->loginButton());
        QTRY_COMPARE(requests(*m_school, "POST", kSessions).size(), 1);
        // A captcha key in the POST body shows that the captcha sign-in ran, not the password one.
        QVERIFY(bodyOf(requests(*m_school, "POST", kSessions)[0]).contains("captcha"));
    }

    void visibilityButtonFlipsThePasswordField()
    {
        KTLoginViewController *screen = login();
        auto *eye = qobject_cast<KTRoundedButton *>(eyeButton());
        // The eye's image name shows the state: invisible while the field is masked, visible while
        // it is plain.
        QCOMPARE(eye->imageName(), QStringLiteral("icon_password_invisible"));
        QTest::keyClicks(passwordInput(), QStringLiteral("Harbor2024"));
        press(eye);
        QVERIFY(!screen->passwordTextField()->secureTextEntry());
        QCOMPARE(eye->imageName(), QStringLiteral("icon_password_visible"));
        // Text typed into the masked field carries over to the plain one when the field flips.
        QCOMPARE(screen->passwordTextField()->normalTextField()->text(), QStringLiteral("Harbor2024"));
        press(eye);
        QVERIFY(screen->passwordTextField()->secureTextEntry());
        QCOMPARE(eye->imageName(), QStringLiteral("icon_password_invisible"));
    }

    void captchaSignInRemembersTheMobileNumber_data()
    {
        QTest::addColumn<uint>("language");
        QTest::addColumn<QString>("sent");
        // Only simplified Chinese sends ZH; Japanese and English both send EN.
        QTest::newRow("simplified Chinese") << uint(KTLanguageManager::SimplifiedChinese) << "ZH";
        QTest::newRow("Japanese") << uint(KTLanguageManager::Japanese) << "EN";
        QTest::newRow("English") << uint(KTLanguageManager::English) << "EN";
    }
    void captchaSignInRemembersTheMobileNumber()
    {
        QFETCH(uint, language);
        QFETCH(QString, sent);
        KTLanguageManager::sharedInstance().setCurrentLanguage(language);
        openEntrance();
        KTLoginViewController *screen = login();
        if (language == KTLanguageManager::Japanese) {
            // The Japanese layout draws the mobile field at 10 px and the captcha field at 7 px.
            QCOMPARE(screen->mobileTextField()->font().pixelSize(), 10);
            QCOMPARE(screen->captchaTextFeild()->font().pixelSize(), 7);
        }
        // A stale account in the other form must not become the remembered account.
        screen->accountTextField()->setText(QStringLiteral("someone.else"));
        switchTab(1);
        QTest::keyClicks(screen->mobileTextField(), QStringLiteral("13800138000"));
        press(sendButton());
        // Locked at once, before any reply arrives.
        QVERIFY(!sendButton()->isEnabled());
        // The school records the captcha under the number once it has been sent; it is read back
        // and typed in below.
        QTRY_VERIFY(!captchaFor("13800138000").isEmpty());
        QTRY_COMPARE(toasts(), QStringList{KTLocalizedString("CAPTCHA_SENDED")});

        const auto lookups = requests(*m_school, "GET", "^/account/api/v1/user$");
        QCOMPARE(lookups.size(), 1);
        // Before sending, the screen looks the account up by the number that was typed.
        QCOMPARE(lookups[0].queryValue("account"), QStringLiteral("13800138000"));
        const auto captchas = requests(*m_school, "POST", "^/account/api/v1/captchas$");
        QCOMPARE(captchas.size(), 1);
        // The language follows the row, while type and organization are the same in every row.
        QCOMPARE(bodyOf(captchas[0]), (QJsonObject{{"language", sent},
                                                    {"type", true},
                                                    {"value", "13800138000"},
                                                    {"organization", "MQR"}}));
        // Still locked after the replies, for the captcha lock interval.
        QVERIFY(!sendButton()->isEnabled());

        QTest::keyClicks(screen->captchaTextFeild(), captchaFor("13800138000"));
        QVERIFY(screen->loginButton()->isEnabled());
        // Return in the captcha field signs in, as Return does in the password field.
        QTest::keyClick(screen->captchaTextFeild(), Qt::Key_Return);
        QTRY_VERIFY(onMainWindow());
        const auto posts = requests(*m_school, "POST", kSessions);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(bodyOf(posts[0]).value("account").toString(), QStringLiteral("13800138000"));
        QVERIFY(!bodyOf(posts[0]).contains("password"));
        // The remembered account is the mobile number, not the someone.else left in the password
        // form.
        QCOMPARE(KTPreferences::sharedInstance().value("account").toString(), QStringLiteral("13800138000"));
        QCOMPARE(KTPreferences::sharedInstance().value("user_id").toLongLong(), fake::seed::kStudentId);
        QCOMPARE(meetingLogins(), QStringList{QStringLiteral("5000000123/林小海")});
    }

    void sendCaptchaButtonIsLockedForItsInterval()
    {
        KTLoginViewController *screen = login();
        // 600 ms instead of the default 30000, so the unlock falls well inside the 3 s wait below.
        screen->setCaptchaLockMs(600);
        switchTab(1);
        // An account name typed into the mobile field; the school's lookup resolves it to a
        // number.
        QTest::keyClicks(screen->mobileTextField(), QStringLiteral("harbor.student"));
        press(sendButton());
        QTRY_COMPARE(toasts(), QStringList{KTLocalizedString("CAPTCHA_SENDED")});
        // The lookup found the number on the account; that is where the captcha goes.
        QCOMPARE(bodyOf(requests(*m_school, "POST", "^/account/api/v1/captchas$").value(0)).value("value").toString(),
                 QStringLiteral("13800138000"));
        QVERIFY(!sendButton()->isEnabled());
        // The label does not change while locked; only the enabled state does.
        QCOMPARE(sendButton()->text(), KTLocalizedString("GET_CAPTCHA"));
        QTRY_VERIFY_WITH_TIMEOUT(sendButton()->isEnabled(), 3000);
        // The lookup kept nothing of the record in the shared user.
        QCOMPARE(KTUserModel::sharedInstance().id(), 0);
        QVERIFY(KTUserModel::sharedInstance().mobile().isEmpty());
        QVERIFY(KTUserModel::sharedInstance().nickname().isEmpty());
    }

    void captchaFailures_data()
    {
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QByteArray>("lookupReply"); // empty: the school's own
        QTest::addColumn<QStringList>("toasts");
        QTest::addColumn<int>("lookups");
        QTest::addColumn<int>("captchas");

        // An empty number is rejected before any request is made.
        QTest::newRow("empty mobile") << "" << QByteArray() << QStringList{QString::fromUtf8("手机号不能为空")} << 0 << 0;
        QTest::newRow("unknown user") << "13900000000" << QByteArray()
                                      << QStringList{QString::fromUtf8("用户不存在")} << 1 << 0;
        // A record with no mobile field, and in the next row one with a null mobile, ends without
        // a toast and without a captcha POST.
        QTest::newRow("record without mobile") << "x" << QByteArray(R"({"code":1,"data":{"id":5}})") << QStringList{}
                                               << 1 << 0;
        QTest::newRow("record with null mobile") << "x" << QByteArray(R"({"code":1,"data":{"id":5,"mobile":null}})")
                                                 << QStringList{} << 1 << 0;
        // The number is sent and the captcha POST is refused, so the school's message is shown.
        QTest::newRow("mobile not registered for captchas")
            << "x" << QByteArray(R"({"code":1,"data":{"id":5,"mobile":"17000000000"}})")
            << QStringList{QString::fromUtf8("手机号未注册")} << 1 << 1;
        // A failure with no message falls back to the localized network-error toast.
        QTest::newRow("lookup fails without message") << "x" << QByteArray(R"({"code":0})")
                                                      << QStringList{KTLocalizedString("NETWORK_ABNORMAL")} << 1 << 0;
    }
    void captchaFailures()
    {
        QFETCH(QString, mobile);
        QFETCH(QByteArray, lookupReply);
        QFETCH(QStringList, toasts);
        QFETCH(int, lookups);
        QFETCH(int, captchas);
        if (!lookupReply.isEmpty())
            m_school->rest().routeFirst("GET", "^/account/api/v1/user$", [lookupReply](const HttpRequest &) {
                return HttpResponse::json(lookupReply);
            });
        KTLoginViewController *screen = login();
        switchTab(1);
        QTest::keyClicks(screen->mobileTextField(), mobile);
        press(sendButton());
        // Usable again at once after every failure.
        QTRY_VERIFY(sendButton()->isEnabled());
        // Every reply of the flow has been handled: nothing more is sent or shown.
        QTRY_VERIFY(hvtest::restIdle());
        // Qualified because the local QStringList named toasts hides the helper.
        QCOMPARE(accounttest::toasts(), toasts);
        QCOMPARE(requests(*m_school, "GET", "^/account/api/v1/user$").size(), lookups);
        QCOMPARE(requests(*m_school, "POST", "^/account/api/v1/captchas$").size(), captchas);
    }

    void signInFailures_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("failure"); // "" none, "offline", "timeout", "setup", "setup-bare"
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("setUps");

        // The school's own reply to a wrong password; no set-up follows it.
        QTest::newRow("wrong password") << "wrong" << "" << QString::fromUtf8("账号或密码错误") << 0;
        QTest::newRow("offline") << "Harbor2024" << "offline" << KTLocalizedString("NETWORK_ABNORMAL") << 0;
        QTest::newRow("time-out") << "Harbor2024" << "timeout" << KTLocalizedString("NETWORK_ABNORMAL") << 0;
        // In the set-up rows the POST succeeds, so one PUT is made, and its failure must undo
        // everything the sign-in began.
        QTest::newRow("set-up refused") << "Harbor2024" << "setup" << QString::fromUtf8("机构或角色不存在") << 1;
        QTest::newRow("set-up fails without message") << "Harbor2024" << "setup-bare"
                                                      << KTLocalizedString("NETWORK_ABNORMAL") << 1;
    }
    void signInFailures()
    {
        QFETCH(QString, password);
        QFETCH(QString, failure);
        QFETCH(QString, toast);
        QFETCH(int, setUps);
        if (failure == "offline") {
            // Loopback on the closed port: the connection is refused and the sign-in fails as
            // offline.
            QUrl dead(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
            KTNetAPIClientManager::sharedInstance().setDefaultClientWithBaseURL(dead);
        } else if (failure == "timeout") {
            // A 200 ms client timeout against a reply held back for 1500 ms, so the client gives
            // up first.
            KTNetAPIClientManager::sharedInstance().defaultClient()->setTimeoutForTesting(200);
            m_school->rest().routeFirst("POST", kSessions, [](const HttpRequest &) {
                HttpResponse r = Envelope::fail("late");
                r.delayMs = 1500;
                return r;
            });
        } else if (failure == "setup") {
            m_school->rest().routeFirst("PUT", kSessions,
                                       [](const HttpRequest &) { return Envelope::fail(QString::fromUtf8("机构或角色不存在")); });
        } else if (failure == "setup-bare") {
            // An empty body with status 500, so there is no message to show.
            m_school->rest().routeFirst("PUT", kSessions, [](const HttpRequest &) { return HttpResponse::json("", 500); });
        }
        KTLoginViewController *screen = login();
        QTest::keyClicks(screen->accountTextField(), QStringLiteral("harbor.student"));
        QTest::keyClicks(passwordInput(), password);
        press(screen->loginButton());
        // The 4 s wait leaves room for the timeout row.
        QTRY_COMPARE_WITH_TIMEOUT(accounttest::toasts(), QStringList{toast}, 4000);
        QCOMPARE(requests(*m_school, "PUT", kSessions).size(), setUps);

        // Nothing of a sign-in that did not complete stays behind.
        QVERIFY(!onMainWindow());
        QCOMPARE(login(), screen);
        QVERIFY(!KTPreferences::sharedInstance().contains("user_id"));
        QVERIFY(!KTPreferences::sharedInstance().contains("account"));
        QVERIFY(storedToken().isEmpty());
        // The client holds no authorization either, although in the set-up rows the POST handed
        // out a token.
        QVERIFY(KTNetAPIClientManager::sharedInstance().defaultClient()->authorization().isEmpty());
        QVERIFY(meetingLogins().isEmpty());
        QCOMPARE(KTUserModel::sharedInstance().id(), 0);
        // The fields keep their texts and the student can try again at once.
        QCOMPARE(screen->passwordTextField()->stringValue(), password);
        QVERIFY(screen->loginButton()->isEnabled());
        QVERIFY(!screen->isSigningIn());
    }

    void pressesWhileASignInRunsAreIgnored()
    {
        m_school->rest().routeFirst("POST", kSessions, [](const HttpRequest &) {
            HttpResponse r = Envelope::fail(QString::fromUtf8("账号或密码错误"));
            // Held back 400 ms, so the presses below arrive while the first sign-in is still
            // running.
            r.delayMs = 400;
            return r;
        });
        KTLoginViewController *screen = login();
        QTest::keyClicks(screen->accountTextField(), QStringLiteral("harbor.student"));
        QTest::keyClicks(passwordInput(), QStringLiteral("x"));
        press(screen->loginButton());
        QVERIFY(screen->isSigningIn());
        // The button, Return and a direct call to the captcha sign-in are all dropped while one
        // runs: one POST and one toast in the end.
        press(screen->loginButton());
        QTest::keyClick(passwordInput(), Qt::Key_Return);
        screen->p__captchaLogin();
        QTRY_VERIFY(!screen->isSigningIn());
        QCOMPARE(requests(*m_school, "POST", kSessions).size(), 1);
        QCOMPARE(accounttest::toasts().size(), 1);
        // Once it has ended, the next press sends again.
        press(screen->loginButton());
        QTRY_COMPARE(requests(*m_school, "POST", kSessions).size(), 2);
        QTRY_VERIFY(!screen->isSigningIn());
    }
};

HV_TEST_MAIN(TestLogin)
#include "tst_login.moc"
