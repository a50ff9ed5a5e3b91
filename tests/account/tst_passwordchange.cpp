/*
 * Tests the password change screen inside the full app shell against a fake school server.
 * initTestCase creates the app delegate once, and init starts a fresh fake school for each test.
 * init also stores a signed-in token and user id, switches to the main window and pushes the
 * screen, waiting until the push animation has ended. Tests enter the three passwords through
 * fill, read the message label through tip, and count PUT requests to the user's path through
 * changes. Those counts prove what was sent and what was held back. The tests cover layout ratios,
 * the password rule, the order of the input checks, success and failure, the length limit, focus
 * and the eye buttons.
 */
#include "AccountFixture.h"
#include "account/KTSecureTextField.h"
#include "account/KTTipLabel.h"
#include "account/KTUpdatePasswordsViewController.h"
#include "shell/AppDelegate.h"
#include "shell/KTBaseWindow.h"
#include "shell/KTBundle.h"
#include "shell/KTCurrentWindow.h"
#include "shell/KTEntranceWindowController.h"
#include "shell/KTMainViewController.h"
#include "shell/KTMainWindowController.h"
#include "shell/views/KTRoundedButton.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

using namespace accounttest;
using fake::Envelope;
using fake::HttpRequest;
using fake::HttpResponse;

namespace {

// Anchored at both ends, so only requests to exactly this user's path are counted.
const QString kUserPath = QStringLiteral("^/account/api/v1/user/5000000123$");

// An empty controller, pushed over the screen only to make it disappear and appear again.
class CoverScreen : public KTBaseViewController {};

bool near(double actual, double expected)
{
    // Allows 1.5 pixels for rounding: an expected 400 accepts anything from 398.5 to 401.5.
    return std::abs(actual - expected) <= 1.5;
}

} // namespace

class TestPasswordChange : public QObject {
    Q_OBJECT

    std::unique_ptr<fake::FakeSchool> m_school;
    std::unique_ptr<AppDelegate> m_app;
    // QPointer, so backButtonPops can observe the screen being destroyed after the pop.
    QPointer<KTUpdatePasswordsViewController> m_screen;

    KTMainWindowController *mainWindow() const
    {
        return qobject_cast<KTMainWindowController *>(KTCurrentWindow::currentWindowController());
    }
    bool onEntrance() const
    {
        return qobject_cast<KTEntranceWindowController *>(KTCurrentWindow::currentWindowController()) != nullptr;
    }
    static QLineEdit *input(KTSecureTextField *field)
    {
        // The secure field holds two line edits and its secure mode decides which one is in use;
        // keys and pastes must go to that one.
        return field->secureTextEntry() ? field->secureTextField() : field->normalTextField();
    }
    void fill(const QString &oldPassword, const QString &newPassword, const QString &again)
    {
        m_screen->txtOldPassword()->setStringValue(oldPassword);
        m_screen->txtNewPassword()->setStringValue(newPassword);
        m_screen->txtAgainPassword()->setStringValue(again);
    }
    QString tip() const { return m_screen->txtTip()->text(); }
    // Read again from the fake server on each call, so counts taken after a wait include later
    // requests.
    QList<HttpRequest> changes() const { return requests(*m_school, "PUT", kUserPath); }

private slots:
    void initTestCase()
    {
        QVERIFY(initServices());
        m_app = std::make_unique<AppDelegate>();
    }

    void init()
    {
        m_school = std::make_unique<fake::FakeSchool>();
        QVERIFY(startSchool(*m_school));
        resetState(*m_school);
        // Signed in: the token in the store, the user id in the preferences.
        KTCredentialStore::sharedInstance().setToken(QString::fromUtf8(m_school->signIn()));
        KTNetAPIClientManager::sharedInstance().setDefaultClientWithBaseURL(m_school->rest().baseUrl());
        KTPreferences::sharedInstance().setValue("user_id", fake::seed::kStudentId);
        AppDelegate::sharedInstance()->fadeToMain();
        QTRY_VERIFY(mainWindow());
        // Keyboard focus only goes to an active window, and the Tab and Return tests depend on it.
        QVERIFY(QTest::qWaitForWindowActive(mainWindow()->window()));
        m_screen = KTBaseViewController::create<KTUpdatePasswordsViewController>();
        mainWindow()->mainViewController()->pushViewController(m_screen);
        // Waits for both conditions, so geometry read by the tests is not taken mid-animation.
        QTRY_VERIFY(m_screen->isAppeared() && !mainWindow()->mainViewController()->isAnimating());
    }

    void layoutFollowsTheCard()
    {
        QWidget *content = m_screen->contentView();
        QCOMPARE(content->palette().color(QPalette::Window), QColor(198, 238, 248));
        QWidget *card = m_screen->containerView();
        // Example: content 600 high gives a card 400 high and 550 wide.
        QVERIFY(near(card->height(), content->height() * 2.0 / 3));
        QVERIFY(near(card->width(), card->height() * 1.375));
        QWidget *row = m_screen->oldPasswordContainerView();
        QVERIFY(near(row->height(), 0.09 * card->height()));
        QVERIFY(near(row->width(), 7.5 * row->height()));
        // The rows and the submit button are spaced 0.15 of the card height apart. For a card 400
        // high, a row is 36 high and 270 wide, with centres at 110, 170 and 230 and the button at
        // 290.
        QVERIFY(near(row->geometry().center().y(), 0.275 * card->height()));
        QVERIFY(near(m_screen->enterNewPasswordContainerView()->geometry().center().y(), 0.425 * card->height()));
        QVERIFY(near(m_screen->againPasswordContainerView()->geometry().center().y(), 0.575 * card->height()));
        QCOMPARE(m_screen->txtOldPassword()->height(), 15);
        QVERIFY(near(m_screen->txtOldPassword()->width(), 0.6 * row->width()));
        QVERIFY(near(m_screen->btnSubmit()->geometry().center().y(), 0.725 * card->height()));
        QVERIFY(near(m_screen->btnSubmit()->width(), 19.0 / 6 * m_screen->btnSubmit()->height()));
        QCOMPARE(m_screen->txtTip()->geometry().left(), card->geometry().left() + 60);
        QCOMPARE(m_screen->txtTip()->height(), 48);
        QCOMPARE(m_screen->txtTip()->font().pixelSize(), 14);
        // Fonts follow the layout.
        QCOMPARE(m_screen->txtTitile()->font().pixelSize(), int(std::lround(0.5 * row->height())));
        QCOMPARE(m_screen->btnSubmit()->font().pixelSize(), int(std::lround(0.4 * m_screen->btnSubmit()->height())));
        QVERIFY(m_screen->txtTip()->text().isEmpty());
        for (KTSecureTextField *f : {m_screen->txtOldPassword(), m_screen->txtNewPassword(), m_screen->txtAgainPassword()})
            QVERIFY(f->secureTextEntry());
    }

    // The rule the rows pin down needs at least six characters, at least one A–Z and at least one
    // a–z. Digits, signs and blanks are allowed. Accented capitals do not count as capitals, and
    // 20 characters still pass.
    void passwordRule_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("legal");
        QTest::newRow("six small letters") << "abcdef" << false;
        QTest::newRow("six capitals") << "ABCDEF" << false;
        QTest::newRow("five with both cases") << "Abcde" << false;
        QTest::newRow("six with both cases") << "Abcdef" << true;
        QTest::newRow("digits and signs allowed") << "1!a B?" << true;
        QTest::newRow("letters beyond A to Z do not count") << QString::fromUtf8("Ébcdéf") << false;
        QTest::newRow("long") << "aaaaaaaaaaaaaaaaaaaZ" << true;
        QTest::newRow("empty") << "" << false;
    }
    void passwordRule()
    {
        QFETCH(QString, password);
        QFETCH(bool, legal);
        QCOMPARE(KTUpdatePasswordsViewController::validatePwdLegal(password), legal);
    }

    // Each row fixes everything an earlier check looks at, so only the next check fails. That
    // fixes the order: old, new, again, rule, match, then differs from old.
    void inputCheckOrder_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("key"); // "" when the check passes
        QTest::newRow("all empty") << "" << "" << "" << "ENTER_OLD_PASSWORDS";
        QTest::newRow("only old") << "Old123" << "" << "" << "ENTER_NEW_PASSWORDS";
        QTest::newRow("no repetition") << "Old123" << "Newpass1" << "" << "ENTER_NEW_PASSWORDS_AGAIN";
        QTest::newRow("new breaks the rule") << "Old123" << "newpass" << "newpass" << "LEGAL_PASSWORDS";
        QTest::newRow("repetition breaks the rule") << "Old123" << "Newpass1" << "newpass" << "LEGAL_PASSWORDS";
        QTest::newRow("different") << "Old123" << "Newpass1" << "Newpass2" << "PASSWORDS_NOT_MATCH";
        QTest::newRow("case counts") << "Old123" << "Newpass1" << "NewPass1" << "PASSWORDS_NOT_MATCH";
        QTest::newRow("same as old") << "Newpass1" << "Newpass1" << "Newpass1" << "PASSWORDS_OLD_NEW_NOT_SAME";
        // No trimming: the trailing blank makes the new password differ from the old one, so the
        // row passes.
        QTest::newRow("blanks count") << "Newpass1" << "Newpass1 " << "Newpass1 " << "";
        QTest::newRow("fine") << "Harbor2024" << "Harbor2025" << "Harbor2025" << "";
    }
    void inputCheckOrder()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, again);
        QFETCH(QString, key);
        // Preset so a passing check can be seen leaving the label alone while a failing one
        // overwrites it.
        m_screen->txtTip()->setText(QStringLiteral("earlier"));
        fill(oldPassword, newPassword, again);
        QCOMPARE(m_screen->validateInput(), key.isEmpty());
        QCOMPARE(tip(), key.isEmpty() ? QStringLiteral("earlier") : KTLocalizedString(key));
        // A failing check sends nothing.
        if (!key.isEmpty()) {
            m_screen->submitPwds();
            // The count is read only after hvtest::restIdle succeeds.
            QVERIFY(hvtest::restIdle());
            QVERIFY(changes().isEmpty());
        }
    }

    void successfulChangeShowsTheEntranceAndKeepsTheSignIn()
    {
        // Captured before submitting, to show the change leaves the stored token as it was.
        const QString token = storedToken();
        fill(QStringLiteral("Harbor2024"), QStringLiteral("Harbor2025"), QStringLiteral("Harbor2025"));
        m_screen->btnSubmit()->click();
        // Set synchronously by the click, before any reply has come.
        QVERIFY(m_screen->isSubmitting());
        // Pressed again, or Return, while it runs: ignored.
        m_screen->btnSubmit()->click();
        QTest::keyClick(input(m_screen->txtAgainPassword()), Qt::Key_Return);
        QTRY_VERIFY(onEntrance());
        // Exactly one PUT, despite the second click and the Return sent while submitting.
        QCOMPARE(changes().size(), 1);
        QCOMPARE(bodyOf(changes()[0]), (QJsonObject{{"old_password", "Harbor2024"}, {"new_password", "Harbor2025"}}));
        QVERIFY(m_school->rest().signedIn(changes()[0]));
        // The fake server applied the change, so a later sign-in would need the new password.
        QCOMPARE(m_school->student().password, QStringLiteral("Harbor2025"));
        // Only the entrance is shown: user id and token stay.
        QCOMPARE(KTPreferences::sharedInstance().value("user_id").toLongLong(), fake::seed::kStudentId);
        QCOMPARE(storedToken(), token);
        // A changed password is never sent a second time.
        if (m_screen) {
            m_screen->submitPwds();
            QVERIFY(hvtest::restIdle());
        }
        QCOMPARE(changes().size(), 1);
    }

    void failures_data()
    {
        // With an empty reply and status 200 no route is added, and the fake server's own answer
        // to the wrong old password is used.
        QTest::addColumn<QByteArray>("reply"); // empty: the school's own answer
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("tip");
        QTest::newRow("wrong old password") << QByteArray() << 200 << KTLocalizedString("PASSWORDS_OLD_WRONG");
        // A message from the server is shown as it came.
        QTest::newRow("other message word for word")
            << QByteArray(R"({"code":0,"msg":"服务繁忙，请稍后再试"})") << 200 << QString::fromUtf8("服务繁忙，请稍后再试");
        // A 500 with no message falls back to the generic network text.
        QTest::newRow("no message") << QByteArray() << 500 << KTLocalizedString("NETWORK_ABNORMAL");
    }
    void failures()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, tip);
        if (!reply.isEmpty() || status != 200)
            m_school->rest().routeFirst("PUT", kUserPath, [reply, status](const HttpRequest &) {
                return HttpResponse::json(reply, status);
            });
        // The old tip of an earlier failure must not stay as if it were the answer.
        m_screen->txtTip()->setText(KTLocalizedString("PASSWORDS_NOT_MATCH"));
        fill(QStringLiteral("Wrong2024"), QStringLiteral("Harbor2025"), QStringLiteral("Harbor2025"));
        m_screen->submitPwds();
        // Waits for the reply to be handled before reading the tip.
        QTRY_VERIFY(!m_screen->isSubmitting());
        QCOMPARE(this->tip(), tip);
        QVERIFY(mainWindow());
        QCOMPARE(mainWindow()->mainViewController()->topViewController(), m_screen.data());
        // A failure keeps what was typed, so the next submit sends the same fields again.
        QCOMPARE(m_screen->txtOldPassword()->stringValue(), QStringLiteral("Wrong2024"));
        // The student may correct and send again.
        m_screen->submitPwds();
        // The second submit reaches the server: one request per attempt.
        QTRY_COMPARE(changes().size(), 2);
    }

    void passwordsLongerThanTwentyAreRefusedNotCut()
    {
        KTSecureTextField *field = m_screen->txtNewPassword();
        QLineEdit *edit = input(field);
        // Typing: the 21st character does not go in.
        QTest::keyClicks(edit, QStringLiteral("Abcdefghij0123456789"));
        QCOMPARE(field->stringValue().size(), 20);
        QVERIFY(tip().isEmpty());
        // The 21st character is refused and explained in the tip, not dropped silently.
        QTest::keyClicks(edit, QStringLiteral("x"));
        QCOMPARE(field->stringValue(), QStringLiteral("Abcdefghij0123456789"));
        QCOMPARE(tip(), KTLocalizedString("PASSWORDS_TOO_LONG"));

        // Pasting a longer password: refused whole, not silently shortened.
        KTSecureTextField *again = m_screen->txtAgainPassword();
        QTest::keyClicks(input(again), QStringLiteral("Ab"));
        QGuiApplication::clipboard()->setText(QStringLiteral("Abcdefghij0123456789XYZ"));
        // Two characters plus 23 pasted would be 25; the paste is rejected as a whole and "Ab"
        // remains.
        input(again)->paste();
        QCOMPARE(again->stringValue(), QStringLiteral("Ab"));

        // A character outside the basic plane is never split at the limit.
        KTSecureTextField *old = m_screen->txtOldPassword();
        const QString nineteen = QStringLiteral("Abcdefghij012345678");
        QTest::keyClicks(input(old), nineteen);
        // The emoji is two UTF-16 code units, so 19 plus 2 is 21. The whole paste is refused;
        // cutting at 20 would leave half a surrogate pair.
        QGuiApplication::clipboard()->setText(QString::fromUtf8("😀"));
        input(old)->paste();
        QCOMPARE(old->stringValue(), nineteen);
        // Twenty code units exactly stay.
        QTest::keyClicks(input(old), QStringLiteral("9"));
        QCOMPARE(old->stringValue().size(), 20);
    }

    void tabCyclesReturnSubmitsAndFocusReturnsOnAppearance()
    {
        // The old password field holds the focus as soon as the screen has appeared.
        QTRY_VERIFY(input(m_screen->txtOldPassword())->hasFocus());
        QTest::keyClick(input(m_screen->txtOldPassword()), Qt::Key_Tab);
        QTRY_VERIFY(input(m_screen->txtNewPassword())->hasFocus());
        QTest::keyClick(input(m_screen->txtNewPassword()), Qt::Key_Tab);
        QTRY_VERIFY(input(m_screen->txtAgainPassword())->hasFocus());
        QTest::keyClick(input(m_screen->txtAgainPassword()), Qt::Key_Tab);
        // Tab from the last field wraps back to the first.
        QTRY_VERIFY(input(m_screen->txtOldPassword())->hasFocus());

        // Return in any field submits; with every field empty, the first check fails.
        QTest::keyClick(input(m_screen->txtNewPassword()), Qt::Key_Return);
        QCOMPARE(tip(), KTLocalizedString("ENTER_OLD_PASSWORDS"));

        // Back from a screen pushed over it, the old password has the focus again.
        input(m_screen->txtNewPassword())->setFocus();
        KTBaseNavigationController *nav = mainWindow()->mainViewController();
        nav->pushViewController(KTBaseViewController::create<CoverScreen>());
        QTRY_VERIFY(!m_screen->isAppeared() && !nav->isAnimating());
        nav->popViewController();
        QTRY_VERIFY(m_screen->isAppeared());
        QTRY_VERIFY(input(m_screen->txtOldPassword())->hasFocus());
    }

    void eyeButtonsShowOneFieldEach()
    {
        const auto rows = {m_screen->oldPasswordContainerView(), m_screen->enterNewPasswordContainerView(),
                           m_screen->againPasswordContainerView()};
        QList<KTRoundedButton *> eyes;
        for (QWidget *row : rows)
            eyes << row->findChild<KTRoundedButton *>("eyeButton");
        QCOMPARE(eyes.size(), 3);
        // Only the middle field becomes readable; the other two stay masked.
        eyes[1]->click();
        QVERIFY(m_screen->txtOldPassword()->secureTextEntry());
        QVERIFY(!m_screen->txtNewPassword()->secureTextEntry());
        QVERIFY(m_screen->txtAgainPassword()->secureTextEntry());
        QCOMPARE(eyes[1]->imageName(), QStringLiteral("icon_password_visible"));
        QCOMPARE(eyes[0]->imageName(), QStringLiteral("icon_password_invisible"));
        // A second click masks the field again and restores the closed icon.
        eyes[1]->click();
        QVERIFY(m_screen->txtNewPassword()->secureTextEntry());
        QCOMPARE(eyes[1]->imageName(), QStringLiteral("icon_password_invisible"));
    }

    void backButtonPops()
    {
        m_screen->btnBack()->click();
        // The pop destroys the screen, which QPointer reports as null.
        QTRY_VERIFY(m_screen.isNull());
        QVERIFY(mainWindow());
    }
};

HV_TEST_MAIN(TestPasswordChange)
#include "tst_passwordchange.moc"
