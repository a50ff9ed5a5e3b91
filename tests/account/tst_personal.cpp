/*
 * Tests the personal screen in the full app shell against a fake school that runs a REST service
 * and a separate update-check service. For each test, init starts a fresh fake school and routes
 * the update check through three shared values the tests change between appearances. It also signs
 * the demo student in, fills the shared user model from the school's record, selects English and
 * pushes the screen, waiting until it has settled. Each appearance of the screen sends one update
 * check. appearAgain therefore covers the screen with the password change, uncovers it, and waits
 * for exactly one more check. The tests cover the card's layout, the website link, update states
 * across appearances, nickname editing and saving, and logging out.
 */
#include "AccountFixture.h"
#include "account/KTPerUserNameTextField.h"
#include "account/KTPersonalContainerView.h"
#include "account/KTPersonalViewController.h"
#include "account/KTSignInFlow.h"
#include "account/KTUpdatePasswordsViewController.h"
#include "platform/KTWorkspace.h"
#include "shell/AppDelegate.h"
#include "shell/KTAlertViewController.h"
#include "shell/KTBaseWindow.h"
#include "shell/KTBundle.h"
#include "shell/KTButton.h"
#include "shell/KTCurrentWindow.h"
#include "shell/KTEntranceWindowController.h"
#include "shell/KTLanguageManager.h"
#include "shell/KTMainViewController.h"
#include "shell/KTMainWindowController.h"
#include "shell/KTUserModel.h"
#include "shell/views/KTRoundedButton.h"
#include "shell/views/KTRoundedView.h"
#include "update/KTPresentUpdateInfoViewController.h"
#include "update/KTPresentUpdateViewController.h"
#include "update/KTUpdateCheck.h"

#include <QEnterEvent>
#include <QSignalSpy>
#include <cmath>

using namespace accounttest;
using fake::Envelope;
using fake::HttpRequest;
using fake::HttpResponse;

namespace {

// Anchored, so only PUTs to exactly this user's path count as nickname saves.
const QString kUserPath = QStringLiteral("^/account/api/v1/user/5000000123$");
// Path of the update check on the update service, counted by checks.
const QString kCheckPath = QStringLiteral("^/api/v2/appVersion/check$");

bool near(double actual, double expected)
{
    return std::abs(actual - expected) <= 1.5;
}

} // namespace

class TestPersonal : public QObject {
    Q_OBJECT

    std::unique_ptr<fake::FakeSchool> m_school;
    std::unique_ptr<AppDelegate> m_app;
    QPointer<KTPersonalViewController> m_screen;
    // What the update server answers next ("" = its own answer); a status other than 200 fails.
    std::shared_ptr<QByteArray> m_updateReply = std::make_shared<QByteArray>();
    std::shared_ptr<int> m_updateStatus = std::make_shared<int>(200);
    // Milliseconds the update service waits before answering; copied into each response's delayMs.
    std::shared_ptr<int> m_updateDelay = std::make_shared<int>(0);

    KTMainWindowController *mainWindow() const
    {
        return qobject_cast<KTMainWindowController *>(KTCurrentWindow::currentWindowController());
    }
    KTBaseNavigationController *stack() const { return mainWindow()->mainViewController(); }
    int checks() const { return int(m_school->update().requestsTo(kCheckPath).size()); }
    QList<HttpRequest> nicknameRequests() const { return requests(*m_school, "PUT", kUserPath); }

    // Looks through the controllers presented on the window's root content controller and returns
    // the first of type T. Returns nullptr when there is no root or no such controller.
    template <class T>
    T *presented() const
    {
        KTBaseViewController *root = KTCurrentWindow::contentViewController();
        if (!root)
            return nullptr;
        for (KTBaseViewController *c : root->presentedViewControllers())
            if (auto *t = qobject_cast<T *>(c))
                return t;
        return nullptr;
    }

    // Covers the screen with the password change and comes back to it: a new appearance.
    void appearAgain()
    {
        // Counted before covering, so the wait below expects exactly one new check for the return.
        const int before = checks();
        m_screen->modifyPasswordButton()->click();
        // Waits until the password screen covers this one and the push animation has stopped;
        // popping mid-animation would not be a clean disappearance.
        QTRY_VERIFY(!m_screen->isAppeared() && !stack()->isAnimating());
        QVERIFY(qobject_cast<KTUpdatePasswordsViewController *>(stack()->topViewController()));
        stack()->popViewController();
        QTRY_VERIFY(m_screen->isAppeared());
        QTRY_COMPARE(checks(), before + 1);
    }

    void startEdit()
    {
        m_screen->modifyNameButton()->click();
        // Checked at once: the click starts editing synchronously.
        QVERIFY(m_screen->userNameTextField()->isEditing());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(initServices());
        // Records SDK operations, so tests can find the "logout" a nickname change or sign-out
        // issues.
        XYLinkSDKScript::setRecording(true);
        m_app = std::make_unique<AppDelegate>();
        KTUpdateCheck::setTimeoutForTesting(2000);
    }

    void init()
    {
        m_school = std::make_unique<fake::FakeSchool>();
        QVERIFY(startSchool(*m_school));
        resetState(*m_school);
        *m_updateReply = QByteArray();
        *m_updateStatus = 200;
        *m_updateDelay = 0;
        auto reply = m_updateReply;
        auto status = m_updateStatus;
        auto delay = m_updateDelay;
        m_school->update().routeFirst("GET", kCheckPath, [reply, status, delay](const HttpRequest &) {
            HttpResponse r = HttpResponse::json(
                reply->isEmpty() ? QByteArray(R"({"code":200,"result":{"isLatest":true}})") : *reply, *status);
            r.delayMs = *delay;
            return r;
        });
        // Signed in as the demo student.
        KTCredentialStore::sharedInstance().setToken(QString::fromUtf8(m_school->signIn()));
        KTNetAPIClientManager::sharedInstance().setDefaultClientWithBaseURL(m_school->rest().baseUrl());
        KTPreferences::sharedInstance().setValue("user_id", fake::seed::kStudentId);
        // Copies the fake student into the shared user model, so the screen shows the stored
        // nickname and id.
        const auto user = KTJsonModel::fromJson<KTUserModel>(m_school->student().toJson());
        KTUserModel::sharedInstance().copyFromModel(&user);
        // Reset each time because logOutAsksFirst switches to Japanese.
        KTLanguageManager::sharedInstance().setCurrentLanguage(KTLanguageManager::English);
        m_app->fadeToMain();
        QTRY_VERIFY(mainWindow());
        QVERIFY(QTest::qWaitForWindowActive(mainWindow()->window()));
        m_screen = KTBaseViewController::create<KTPersonalViewController>();
        stack()->pushViewController(m_screen);
        QTRY_VERIFY(m_screen->isAppeared() && !stack()->isAnimating());
    }

    void layoutOfTheCard()
    {
        QWidget *content = m_screen->contentView();
        QWidget *card = m_screen->containerView();
        // Example: content 540 high gives a card 300 high and about 596 wide, centred within 2
        // pixels.
        QVERIFY(near(card->height(), content->height() * 5.0 / 9));
        QVERIFY(near(card->width(), card->height() * 147.0 / 74));
        QVERIFY((card->geometry().center() - content->rect().center()).manhattanLength() <= 2);
        QCOMPARE(m_screen->containerView()->borderWidth(), 6);
        QWidget *ribbon = m_screen->ribbonView();
        // The ribbon is centred on the card's top edge.
        QVERIFY(near(ribbon->geometry().center().y(), card->y()));
        QVERIFY(near(ribbon->height(), 17.0 / 150 * card->height()));
        QWidget *inner = m_screen->subContainerView();
        QVERIFY(near(inner->height(), 27.0 / 74 * card->height()));
        QVERIFY(near(inner->width(), 45.0 / 49 * card->width()));
        // The inner panel sits at 0.32 of the card's height. The avatar takes 11/27 of the panel's
        // height and is square.
        QVERIFY(near(inner->geometry().center().y(), 0.32 * card->height()));
        QLabel *avatar = m_screen->headImageView();
        QVERIFY(near(avatar->height(), 11.0 / 27 * inner->height()));
        QCOMPARE(avatar->width(), avatar->height());
        QVERIFY(near(avatar->x(), 0.054 * inner->width()));
        KTPerUserNameTextField *name = m_screen->userNameTextField();
        QCOMPARE(name->text(), QStringLiteral("林小海"));
        QVERIFY(near(name->x(), 0.165 * inner->width()));
        QVERIFY(!name->isEditing());
        // right() + 1 is the field's exclusive right edge, so the rename button starts 12 pixels
        // after it.
        QCOMPARE(m_screen->modifyNameButton()->x(), name->geometry().right() + 1 + 12);
        QVERIFY(near(m_screen->logoutButton()->x(), 0.87 * inner->width()));
        QVERIFY(m_screen->modifyPasswordButton()->geometry().right() < m_screen->logoutButton()->x());
        // Fonts follow the layout.
        QCOMPARE(name->font().pixelSize(), int(std::lround(0.13 * inner->height())));
        QCOMPARE(m_screen->logoutButton()->font().pixelSize(), int(std::lround(0.086 * inner->height())));
        QWidget *panel = m_screen->versionPanel();
        QVERIFY(near(panel->height(), 17.0 / 74 * card->height()));
        QVERIFY(near(panel->x(), 0.54 * card->width()));
        QCOMPARE(m_screen->versionTextField()->font().pixelSize(), int(std::lround(0.138 * panel->height())));
        QCOMPARE(m_screen->versionTextField()->text(),
                 KTLocalizedString("VERSION") + QChar(0xFF1A) + QStringLiteral(HARBORVALE_VERSION));
        QCOMPARE(m_screen->serviceHotlineTextField()->text(),
                 KTLocalizedString("HOTLINE") + QChar(0xFF1A) + KTSettings::sharedInstance().hotline);
        // The website line is rich text whose href carries the configured address, HTML-escaped.
        QVERIFY(m_screen->websiteTextField()->text().contains(
            "href=\"" + KTSettings::sharedInstance().website.toHtmlEscaped() + "\""));
    }

    void websiteLineIsEscapedAndOpensTheAddress()
    {
        // The address contains quotes and a tag; escaping keeps "<b>" from reaching the HTML.
        // Label and link carry separate colours.
        const QString html =
            KTPersonalViewController::websiteHtml(QStringLiteral("Website"), QStringLiteral("https://a.example/?x=\"<b>\""));
        QVERIFY(!html.contains("<b>"));
        QVERIFY(html.contains("color:#613e17\">Website</span>"));
        QVERIFY(html.contains("color:#007aff"));
        QUrl opened;
        // Replaces the opener so activating the link records the URL instead of opening it; the
        // empty function afterwards undoes the replacement.
        KTWorkspace::setOpenerForTesting([&opened](const QUrl &url) {
            opened = url;
            return true;
        });
        emit m_screen->websiteTextField()->linkActivated(KTSettings::sharedInstance().website);
        KTWorkspace::setOpenerForTesting({});
        QCOMPARE(opened, QUrl(KTSettings::sharedInstance().website));
    }

    void updateStatesAcrossAppearances()
    {
        // Before any answer both stay hidden; an unreachable server leaves them so.
        QCOMPARE(checks(), 1);
        QTRY_VERIFY(m_screen->versionTipTextField()->isVisible());
        QVERIFY(!m_screen->checkVersionButton()->isVisible());
        // The tests observe type 2 after a latest answer, 1 after an offered update and 0 before
        // any answer.
        QCOMPARE(m_screen->type(), 2);

        *m_updateReply = R"({"code":"200","result":{"versionName":"1.1.0","description":"Faster",)"
                         R"("macUpdateUrl":"http://h/p%20q.deb","isLatest":false,"isMandatory":true}})";
        appearAgain();
        QTRY_VERIFY(m_screen->checkVersionButton()->isVisible());
        QVERIFY(!m_screen->versionTipTextField()->isVisible());
        QCOMPARE(m_screen->version(), QStringLiteral("1.1.0"));
        QCOMPARE(m_screen->des(), QStringLiteral("Faster"));
        QCOMPARE(m_screen->updateUrl(), QStringLiteral("http://h/p%20q.deb"));
        QCOMPARE(m_screen->type(), 1);

        // A refused or failed check changes nothing.
        *m_updateReply = R"({"code":500})";
        appearAgain();
        *m_updateReply = QByteArray();
        *m_updateStatus = 503;
        appearAgain();
        // Waits until both failed checks are answered before asserting the offer is still shown.
        QTRY_VERIFY(m_school->update().allServed(kCheckPath));
        QVERIFY(m_screen->checkVersionButton()->isVisible());
        QCOMPARE(m_screen->type(), 1);

        *m_updateStatus = 200;
        *m_updateReply = R"({"code":200,"result":{"isLatest":true}})";
        appearAgain();
        QTRY_VERIFY(m_screen->versionTipTextField()->isVisible());
        QVERIFY(!m_screen->checkVersionButton()->isVisible());
        // The check carries none of the REST service's headers.
        const HttpRequest last = m_school->update().requestsTo(kCheckPath).last();
        // The update service gets no authorization, platform or referer header.
        QVERIFY(!last.hasHeader("authorization") && !last.hasHeader("x-platform") && !last.hasHeader("referer"));
    }

    void bothHiddenUntilTheFirstAnswer()
    {
        *m_updateStatus = 500;
        appearAgain();
        QTRY_VERIFY(m_school->update().allServed(kCheckPath));
        // Pushed fresh while the server cannot answer.
        stack()->popViewController();
        QTRY_VERIFY(m_screen.isNull());
        m_screen = KTBaseViewController::create<KTPersonalViewController>();
        stack()->pushViewController(m_screen);
        QTRY_VERIFY(m_screen->isAppeared());
        // Three checks: init's push, appearAgain, then the fresh push.
        QTRY_COMPARE(checks(), 3);
        QTRY_VERIFY(m_school->update().allServed(kCheckPath));
        QVERIFY(!m_screen->checkVersionButton()->isVisible());
        QVERIFY(!m_screen->versionTipTextField()->isVisible());
        // This screen never got an answer: both controls hidden and type 0.
        QCOMPARE(m_screen->type(), 0);
    }

    void updateButtonPresentsTheOfferAndTheDownload()
    {
        *m_updateReply = R"({"code":200,"result":{"versionName":"1.1.0","description":"Notes",)"
                         R"("macUpdateUrl":"http://127.0.0.1:1/pkg%20a.deb","isLatest":false,"isMandatory":false}})";
        appearAgain();
        QTRY_VERIFY(m_screen->checkVersionButton()->isVisible());
        m_screen->checkVersionButton()->click();
        auto *offer = presented<KTPresentUpdateInfoViewController>();
        QVERIFY(offer);
        QCOMPARE(offer->version(), QStringLiteral("1.1.0"));
        QCOMPARE(offer->des(), QStringLiteral("Notes"));
        // The offer gets the version, notes and URL from the answer, and type 2 for this
        // non-mandatory update.
        QCOMPARE(offer->type(), 2);
        QCOMPARE(offer->url(), QUrl(QStringLiteral("http://127.0.0.1:1/pkg%20a.deb")));
        QCOMPARE(offer->delegate(), static_cast<KTPresentUpdateInfoViewControllerDelegate *>(m_screen.data()));
        // Called on the screen directly; it presents the download controller with the same URL.
        m_screen->presentUpdateView();
        auto *download = presented<KTPresentUpdateViewController>();
        QVERIFY(download);
        QCOMPARE(download->url(), QUrl(QStringLiteral("http://127.0.0.1:1/pkg%20a.deb")));
    }

    void nicknameEditCutsSavesAndLogsInAgain()
    {
        KTPerUserNameTextField *name = m_screen->userNameTextField();
        startEdit();
        QVERIFY(!m_screen->modifyNameButton()->isVisible());
        // While editing, the field takes a fixed width and the rename button is hidden.
        QCOMPARE(name->width(), KTPersonalViewController::kEditingNameWidth);
        QTRY_VERIFY(name->hasFocus());
        name->clear();
        QTest::keyClicks(name, QStringLiteral("abcdefghijkl"));
        QCOMPARE(name->text(), QStringLiteral("abcdefghijkl"));
        QTest::keyClicks(name, QStringLiteral("m"));
        // 12 characters go in and the 13th is refused; the text is not cut.
        QCOMPARE(name->text(), QStringLiteral("abcdefghijkl"));
        // A character outside the basic plane is not split by the cut.
        name->setText(QStringLiteral("abcdefghijk"));
        name->insert(QString::fromUtf8("😀"));
        // 11 plus the two code units of the emoji would be 13, so the insert is refused whole. 10
        // plus 2 is exactly 12 and is kept.
        QCOMPARE(name->text(), QStringLiteral("abcdefghijk"));
        name->setText(QStringLiteral("abcdefghij"));
        name->insert(QString::fromUtf8("😀"));
        QCOMPARE(name->text(), QString::fromUtf8("abcdefghij😀"));

        // Cleared so the first operation recorded after the save can be checked.
        XYLinkSDKScript::clearRecords();
        // Return ends editing at once and starts the save.
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(!name->isEditing());
        QVERIFY(m_screen->modifyNameButton()->isVisible());
        QVERIFY(m_screen->isSavingNickname());
        QTRY_VERIFY(!m_screen->isSavingNickname());
        QCOMPARE(nicknameRequests().size(), 1);
        QCOMPARE(bodyOf(nicknameRequests()[0]), (QJsonObject{{"nickname", QString::fromUtf8("abcdefghij😀")}}));
        QCOMPARE(KTUserModel::sharedInstance().nickname(), QString::fromUtf8("abcdefghij😀"));
        QCOMPARE(m_school->student().nickname, QString::fromUtf8("abcdefghij😀"));
        // After the save the meeting login is redone with id and new nickname, preceded by a
        // logout.
        QTRY_COMPARE(meetingLogins(), QStringList{QString::fromUtf8("5000000123/abcdefghij😀")});
        QCOMPARE(XYLinkSDKScript::recordedOperations().first(), QStringLiteral("logout"));
    }

    void pressOutsideSubmitsPressInsideDoesNot()
    {
        KTPersonalContainerView *container = m_screen->personalContainerView();
        KTPerUserNameTextField *name = m_screen->userNameTextField();
        // Not editing: a press on the container sends nothing.
        QTest::mouseClick(container, Qt::LeftButton, {}, QPoint(5, 5));
        startEdit();
        // The pointer inside the field: nothing.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(name, &enter);
        QVERIFY(name->bInside());
        QTest::mouseClick(container, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(name->isEditing());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(name, &leave);
        QVERIFY(!name->bInside());
        // A press on the card, which takes no presses itself, reaches the container.
        QTest::mouseClick(m_screen->containerView(), Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(!name->isEditing());
        QTRY_COMPARE(nicknameRequests().size(), 1);
        // The same nickname is sent all the same.
        QCOMPARE(bodyOf(nicknameRequests()[0]), (QJsonObject{{"nickname", QStringLiteral("林小海")}}));
    }

    void emptyOrRefusedNicknameShowsTheStoredOne()
    {
        KTPerUserNameTextField *name = m_screen->userNameTextField();
        startEdit();
        name->clear();
        m_screen->submitUserName();
        // An empty nickname is replaced by the stored one at once, and no request goes out.
        QCOMPARE(name->text(), QStringLiteral("林小海"));
        QVERIFY(hvtest::restIdle());
        QVERIFY(nicknameRequests().isEmpty());

        // Every PUT to the user's path now fails with a server message.
        m_school->rest().routeFirst("PUT", kUserPath, [](const HttpRequest &) {
            return Envelope::fail(QString::fromUtf8("昵称不合法"));
        });
        XYLinkSDKScript::clearRecords();
        startEdit();
        name->setText(QStringLiteral("Bad"));
        m_screen->submitUserName();
        QTRY_VERIFY(!m_screen->isSavingNickname());
        // On a refusal the field and the shared model keep the stored nickname, and no SDK
        // operation is recorded.
        QCOMPARE(name->text(), QStringLiteral("林小海"));
        QCOMPARE(KTUserModel::sharedInstance().nickname(), QStringLiteral("林小海"));
        QVERIFY(XYLinkSDKScript::recordedOperations().isEmpty());
    }

    void nicknameSavedAfterLeavingStillCounts()
    {
        m_school->rest().routeFirst("PUT", kUserPath, [](const HttpRequest &) {
            HttpResponse r = Envelope::ok();
            // The reply is held until releaseHeld, so it arrives after the screen is gone.
            r.held = true; // let go once the screen is gone
            return r;
        });
        startEdit();
        m_screen->userNameTextField()->setText(QStringLiteral("Hai"));
        m_screen->submitUserName();
        // No second edit while it is on its way.
        QVERIFY(!m_screen->modifyNameButton()->isEnabled());
        m_screen->modifyNameButton()->click();
        QVERIFY(!m_screen->userNameTextField()->isEditing());
        m_screen->backButton()->click();
        QTRY_VERIFY(m_screen.isNull());
        QTRY_COMPARE(m_school->rest().heldCount(), 1);
        m_school->rest().releaseHeld();
        // The reply still updates the shared model and leads to a logout, with only one request
        // sent.
        QTRY_COMPARE(KTUserModel::sharedInstance().nickname(), QStringLiteral("Hai"));
        QTRY_VERIFY(XYLinkSDKScript::recordedOperations().contains(QStringLiteral("logout")));
        QCOMPARE(nicknameRequests().size(), 1);
    }

    void logOutAsksFirst_data()
    {
        // Passed as uint, the type setCurrentLanguage takes here.
        QTest::addColumn<uint>("language");
        QTest::addColumn<bool>("japanese");
        QTest::newRow("English") << uint(KTLanguageManager::English) << false;
        QTest::newRow("Japanese") << uint(KTLanguageManager::Japanese) << true;
    }
    void logOutAsksFirst()
    {
        QFETCH(uint, language);
        QFETCH(bool, japanese);
        KTLanguageManager::sharedInstance().setCurrentLanguage(language);
        m_screen->logoutButton()->click();
        auto *alert = presented<KTAlertViewController>();
        QVERIFY(alert);
        QCOMPARE(alert->type(), 1u);
        QCOMPARE(alert->titleTextField()->text(), KTLocalizedString("QUIT"));
        QCOMPARE(alert->subTitleTextField()->text(),
                 japanese ? QStringLiteral("ログアウトしますか?")
                          : KTLocalizedString("QUIT_CONFIRM") + u' ' + QGuiApplication::applicationDisplayName() + u'?');
        // Cancel leaves everything as it was, once the alert has gone too.
        QPointer<KTAlertViewController> asked = alert;
        alert->cancelButton()->click();
        QTRY_VERIFY(asked.isNull());
        QVERIFY(hvtest::restIdle());
        QCOMPARE(stack()->topViewController(), m_screen.data());
        // Cancel keeps the user id and the token.
        QVERIFY(KTPreferences::sharedInstance().contains("user_id"));
        QVERIFY(!storedToken().isEmpty());
    }

    // A reply may still be on its way when the student logs out, from a service that renews
    // the token with its replies: what it carries belongs to the session that ended, and must
    // reach neither the client nor the keyring, where the next student's requests would pick it up.
    void logOutConfirmedSignsOut_data()
    {
        QTest::addColumn<bool>("replyOnItsWay");
        QTest::newRow("nothing on its way") << false;
        QTest::newRow("a reply on its way renews the token") << true;
    }
    void logOutConfirmedSignsOut()
    {
        QFETCH(bool, replyOnItsWay);
        const QString pending = QStringLiteral("^/account/api/v1/organization/\\d+/user/\\d+$");
        QByteArray renewed;
        bool pendingAnswered = false;
        if (replyOnItsWay) {
            fake::RestServer &rest = m_school->rest();
            // Handled only once the student has logged out, so its renewed token comes last.
            rest.holdRequestsTo(pending);
            // When the held reply goes out, it carries a newly issued token for the same student
            // in its Authorization header.
            rest.setResponseHook([&rest, &renewed, pending](const HttpRequest &req, HttpResponse &resp) {
                if (!QRegularExpression(pending).match(req.path).hasMatch())
                    return;
                renewed = rest.issueToken(fake::seed::kStudentId);
                resp.withHeader("Authorization", renewed);
            });
            // Sent through the running client before logout; the callback shows when the reply has
            // been handled.
            KTNetAPIClientManager::sharedInstance().defaultClient()->GET(
                QStringLiteral("/account/api/v1/organization/%1/user/%2")
                    .arg(m_school->data().tenant.organizationId)
                    .arg(fake::seed::kStudentId),
                {}, [&](const QJsonValue &) { pendingAnswered = true; }, {}, {});
            // Logout starts only once the request is held, so its reply is certain to come after
            // it.
            QTRY_COMPARE(m_school->rest().heldCount(pending), 1);
        }
        XYLinkSDKScript::clearRecords();
        m_screen->logoutButton()->click();
        auto *alert = presented<KTAlertViewController>();
        QVERIFY(alert);
        alert->confirmButton()->click();
        QTRY_VERIFY(qobject_cast<KTEntranceWindowController *>(KTCurrentWindow::currentWindowController()));
        // Confirming removes the user id and the stored token.
        QVERIFY(!KTPreferences::sharedInstance().contains("user_id"));
        QVERIFY(storedToken().isEmpty());
        // The running client stops sending the old token at once.
        QVERIFY(KTNetAPIClientManager::sharedInstance().defaultClient()->authorization().isEmpty());
        QVERIFY(XYLinkSDKScript::recordedOperations().contains(QStringLiteral("logout")));
        // The shared user is left for the next sign-in to overwrite.
        QCOMPARE(KTUserModel::sharedInstance().id(), fake::seed::kStudentId);
        if (!replyOnItsWay)
            return;

        // The reply with the renewed token now arrives after logout.
        m_school->rest().releaseHeld();
        QTRY_VERIFY(pendingAnswered);
        m_school->rest().setResponseHook({});
        QVERIFY(!renewed.isEmpty());
        KTNetAPIClient *client = KTNetAPIClientManager::sharedInstance().defaultClient();
        // Neither the client nor the store took the renewed token.
        QVERIFY(client->authorization().isEmpty());
        QVERIFY(storedToken().isEmpty());
        // The next student signs in without it, and gets a session of their own.
        KTSignInFlow flow;
        QSignalSpy signedIn(&flow, &KTSignInFlow::signedIn);
        flow.signIn({{QStringLiteral("account"), QStringLiteral("harbor.classmate")},
                     {QStringLiteral("password"), QStringLiteral("Harbor2024")}},
                    QStringLiteral("harbor.classmate"));
        QVERIFY(signedIn.wait());
        const auto signIns = requests(*m_school, "POST", QStringLiteral("^/account/api/v1/sessions$"));
        QCOMPARE(signIns.size(), 1);
        QVERIFY(!signIns.first().hasHeader("Authorization"));
        QVERIFY(client->authorization() != renewed);
        QCOMPARE(storedToken(), QString::fromLatin1(client->authorization()));
        // The shared user model now holds the new student.
        QCOMPARE(KTUserModel::sharedInstance().id(), fake::seed::kClassmateId);
    }
};

HV_TEST_MAIN(TestPersonal)
#include "tst_personal.moc"
