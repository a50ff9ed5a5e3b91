/*
 * Drives the AppDelegate start-up in-process against a fake school (a REST server and an update
 * server) and a scripted meeting SDK. Each test checks which window the start-up settles on, which
 * requests reached the servers, which SDK calls were recorded, which toasts show, and whether the
 * stored user id and token survive. init gives every test a fresh school whose settings are
 * written and loaded, a memory credential backend, cleared user state, reachability forced on,
 * zero timeouts and a reset SDK script. Tests prepare state, call launch, then wait with
 * settlesOn. The credential store, preferences, settings, reachability and user model are shared
 * singletons, so their state carries between steps and tests unless init resets it.
 */
#include "Envelope.h"
#include "FakeSchool.h"
#include "HvTest.h"
#include "account/KTLoginSwitchView.h"
#include "account/KTLoginViewController.h"
#include "account/KTSignInFlow.h"
#include "platform/KTCredentialStore.h"
#include "platform/KTMemoryCredentialBackend.h"
#include "platform/KTNetworkGateway.h"
#include "platform/KTPreferences.h"
#include "platform/KTReachability.h"
#include "platform/KTSettings.h"
#include "shell/AppDelegate.h"
#include "shell/KTBaseViewController.h"
#include "shell/KTBaseWindow.h"
#include "shell/KTBundle.h"
#include "shell/KTCurrentWindow.h"
#include "shell/KTEntranceViewController.h"
#include "shell/KTEntranceWindowController.h"
#include "shell/KTMainWindowController.h"
#include "shell/KTNetAPIClientManager.h"
#include "shell/KTUserModel.h"
#include "update/KTUpdateCheck.h"
#include "update/KTUpdateInfoViewController.h"
#include "update/KTUpdateInfoWindowController.h"

#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <XYLinkSDK/XYLinkSDKScript.h>
#include <memory>

using fake::Envelope;
using fake::HttpRequest;
using fake::HttpResponse;

namespace {

// Lets the system pick a free local port, then closes the listener. Connections to the returned
// port are then refused, which the tests use as a server that cannot be reached.
quint16 closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

// The network-failure toast is compared through the localized text, so the expectation follows
// whatever translation is loaded.
QString networkText()
{
    return KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL"));
}

} // namespace

// The start-up against the demo school, in-process: every road from launch to the first
// window, with what reached the servers and the meeting SDK on the way.
class TestAppDelegate : public QObject {
    Q_OBJECT
    std::unique_ptr<fake::FakeSchool> m_school;
    // Replaced by launch. cleanup resets it before the school so the delegate's windows go first.
    std::unique_ptr<AppDelegate> m_delegate;
    // A regular expression that matches the user-record path for any organization and user id. It
    // is used both to route replacement replies and to count restore requests.
    const QString kUserPath = QStringLiteral("/account/api/v1/organization/\\d+/user/\\d+");

    KTCredentialStore &store() { return KTCredentialStore::sharedInstance(); }
    KTPreferences &prefs() { return KTPreferences::sharedInstance(); }
    qint64 studentId() { return m_school->student().id; }

    // Gets a real token from the school and stores it. It waits for the store's write to finish
    // before saving "user_id", so a following launch finds both. A failing QVERIFY here returns
    // only from this helper, but the test is still marked failed.
    void signIn()
    {
        store().setToken(QString::fromLatin1(m_school->signIn()));
        QVERIFY(store().waitForPendingWrites());
        prefs().setValue(QStringLiteral("user_id"), studentId());
    }

    void launch()
    {
        // Assigning destroys any earlier delegate before the new one starts up.
        m_delegate = std::make_unique<AppDelegate>();
        m_delegate->applicationDidFinishLaunching();
    }

    QString currentClass() const
    {
        // Yields an empty name when there is no delegate or no window yet. The polling waits then
        // keep waiting instead of dereferencing null.
        KTBaseWindowController *c = m_delegate ? m_delegate->currentWindowController() : nullptr;
        return c ? QString::fromLatin1(c->metaObject()->className()) : QString();
    }

    // Waits for `className` to be current, then until every reply and SDK report that could
    // still change the window has been handled, to see that it stays.
    bool settlesOn(const QString &className)
    {
        // Each of the two waits gives up after 8000 ms. Either timeout makes the whole check fail.
        if (!QTest::qWaitFor([&] { return currentClass() == className; }, 8000))
            return false;
        if (!QTest::qWaitFor([&] { return hvtest::restIdle() && XYLinkSDKScript::pendingDeliveries() == 0; }, 8000))
            return false;
        // Besides the class, the global current window must be the delegate's own, and its window
        // must be on screen. A controller that was created but never shown does not count.
        return currentClass() == className
            && KTCurrentWindow::currentWindowController() == m_delegate->currentWindowController()
            && m_delegate->currentWindowController()->window()->isVisible();
    }

    // The texts of the toasts over the current window.
    QStringList toasts() const
    {
        QStringList texts;
        // Without a content view controller there is no current window to carry toasts, so the
        // list is empty.
        KTBaseViewController *root = KTCurrentWindow::contentViewController();
        if (!root)
            return texts;
        // Toasts are found by their object name. Each contributes the text of its first QLabel,
        // and a box without a label adds nothing.
        for (QWidget *box : root->view()->findChildren<QWidget *>(QStringLiteral("KTToast")))
            if (auto *label = box->findChild<QLabel *>())
                texts << label->text();
        return texts;
    }

    // Counts every request the REST side received on the user-record path, including retries.
    int userRequests() const { return int(m_school->rest().requestsTo(kUserPath).size()); }

    // The student stored as signed in last, with a keyring in memory (none at all unless
    // `available`) that counts as not handing the token over when it has not answered in 300 ms.
    KTMemoryCredentialBackend *storedStudent(bool available)
    {
        // The backend is built with `available`, so false gives a store with no keyring at all.
        // The raw pointer stays valid because the store owns the backend until the next
        // setBackend. Only the account and "user_id" are saved, so callers must put the token into
        // `values` themselves.
        auto backend = std::make_unique<KTMemoryCredentialBackend>(available);
        KTMemoryCredentialBackend *raw = backend.get();
        store().setBackend(std::move(backend));
        // With 300 ms, a read held past that time counts as the token not handed over.
        store().setReadTimeout(300);
        prefs().setValue(QStringLiteral("account"), m_school->student().account);
        prefs().setValue(QStringLiteral("user_id"), studentId());
        return raw;
    }

private slots:
    void initTestCase()
    {
        // Runs once for the whole run. Each test's init then loads the school's settings on top.
        KTSettings::sharedInstance().resetToDefaults();
        KTUpdateInfoWindowController::registerAsUpdateWindows();
    }

    void init()
    {
        // A new school for every test, so routes, held requests and recorded requests never leak
        // between tests.
        m_school = std::make_unique<fake::FakeSchool>();
        QVERIFY(m_school->start());
        // Settings are written from this school and loaded back, so the REST and update base URLs
        // point at its servers. Rows that change a URL or the app code only change this loaded
        // copy.
        QVERIFY(m_school->writeSettings(hvtest::settingsPath()));
        QVERIFY(KTSettings::sharedInstance().loadFrom(hvtest::settingsPath()));
        // A fresh, available memory keyring with no token and a zero read timeout. A test that
        // wants a slower or missing keyring replaces it.
        store().setBackend(std::make_unique<KTMemoryCredentialBackend>());
        store().setReadTimeout(0);
        prefs().remove(QStringLiteral("user_id"));
        KTUserModel::sharedInstance().copyFromModel(nullptr);
        // Forced reachable so only rows that turn it off see an offline start. cleanup hands
        // control back with nullopt.
        KTReachability::sharedInstance().setOverride(true);
        // Rows that raise either timeout would otherwise carry it into the next test.
        KTUpdateCheck::setTimeoutForTesting(0);
        AppDelegate::setRestClientTimeoutForTesting(0);
        XYLinkSDKScript::reset();
        // Recording is switched on so the tests can count initWithSettings and
        // loginExternalAccount calls.
        XYLinkSDKScript::setRecording(true);
    }

    void cleanup()
    {
        // The order matters: first the delegate, then the global current window pointer that could
        // still name its controller, then the deferred deletes, and only then the servers.
        m_delegate.reset();
        KTCurrentWindow::setCurrentWindowController(nullptr);
        // Windows and screens the delegate let go of are deleted before the school goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_school.reset();
        KTReachability::sharedInstance().setOverride(std::nullopt);
    }

    void startup_data()
    {
        // `setup` picks the preparation in startup. The other columns are what the start-up must
        // end with.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("restores");    // requests for the user record
        QTest::addColumn<bool>("sdkStarted");
        QTest::addColumn<bool>("loggedIn");    // into the meeting service
        QTest::addColumn<QString>("toast");    // "" none, "network" NETWORK_ABNORMAL, else that text
        QTest::addColumn<bool>("userKept");    // "user_id" and token still stored

        const QString entrance = QStringLiteral("KTEntranceWindowController");
        const QString main = QStringLiteral("KTMainWindowController");
        const QString offer = QStringLiteral("KTUpdateInfoWindowController");
        // With nobody stored, `userKept` is not checked, because there was nothing to keep.
        QTest::newRow("nobody stored") << "none" << entrance << 0 << true << false << "" << false;
        QTest::newRow("restored") << "signed in" << main << 1 << true << true << "" << true;
        QTest::newRow("401") << "expired token" << entrance << 1 << true << false << "" << false;
        // Nothing reaches the user route, because the REST base points at a refused port and
        // reachability reports offline.
        QTest::newRow("offline (-1009)") << "offline" << entrance << 0 << true << false << "network" << true;
        QTest::newRow("host not found (-1003)") << "unknown host" << entrance << 0 << true << false << "" << true;
        // The toast shows the server's own "msg" text exactly as sent.
        QTest::newRow("HTTP 500") << "500" << entrance << 1 << true << false << "服务维护中" << true;
        QTest::newRow("envelope code 0") << "code 0" << entrance << 1 << true << false << "账号已停用" << true;
        QTest::newRow("time-out") << "time-out" << entrance << 1 << true << false << "network" << true;
        // Qt sends an idempotent GET once more when the server closes the connection unanswered.
        QTest::newRow("connection dropped") << "hang up" << entrance << 2 << true << false << "network" << true;
        QTest::newRow("data is no user record") << "not a user" << entrance << 1 << true << false << "network" << true;
        // The start-up stops at the offer, so neither the restore nor the SDK start happens.
        QTest::newRow("optional update offered") << "offer optional" << offer << 0 << false << false << "" << true;
        QTest::newRow("mandatory update offered") << "offer mandatory" << offer << 0 << false << false << "" << true;
        // Every update-check failure falls through to the normal restore and the main window.
        QTest::newRow("update server unreachable") << "check unreachable" << main << 1 << true << true << "" << true;
        QTest::newRow("update check HTTP 500") << "check 500" << main << 1 << true << true << "" << true;
        QTest::newRow("update check code 400") << "check code 400" << main << 1 << true << true << "" << true;
        QTest::newRow("update check never answers") << "check silent" << main << 1 << true << true << "" << true;
    }

    void startup()
    {
        QFETCH(QString, setup);
        QFETCH(QString, window);
        QFETCH(int, restores);
        QFETCH(bool, sdkStarted);
        QFETCH(bool, loggedIn);
        QFETCH(QString, toast);
        QFETCH(bool, userKept);

        KTSettings &settings = KTSettings::sharedInstance();
        // Gives the user-record GET a fixed reply. The response is captured by value, so the
        // lambda owns its copy after this returns.
        auto replaceUserReply = [this](HttpResponse response) {
            m_school->rest().routeFirst("GET", kUserPath, [response](const HttpRequest &) { return response; });
        };
        // Every setup but two signs in for real. "expired token" stores a token the school never
        // issued, so the restore gets a 401.
        if (setup != QLatin1String("none") && setup != QLatin1String("expired token"))
            signIn();
        if (setup == QLatin1String("expired token")) {
            store().setToken(QStringLiteral("expired-token"));
            prefs().setValue(QStringLiteral("user_id"), studentId());
        } else if (setup == QLatin1String("offline")) {
            // "offline" needs both changes: the refused port makes the request fail, and the
            // reachability override makes the start-up treat the failure as being offline.
            settings.restBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
            KTReachability::sharedInstance().setOverride(false);
        } else if (setup == QLatin1String("unknown host")) {
            // The .invalid top-level domain is reserved and never resolves, so the lookup fails as
            // host-not-found.
            settings.restBaseUrl = QUrl(QStringLiteral("http://harborvale-school.invalid"));
        } else if (setup == QLatin1String("500")) {
            replaceUserReply(HttpResponse::json(R"({"code":500,"msg":"服务维护中"})", 500));
        } else if (setup == QLatin1String("code 0")) {
            replaceUserReply(Envelope::fail(QStringLiteral("账号已停用")));
        } else if (setup == QLatin1String("time-out")) {
            // The client gives up after 300 ms, well before the 3000 ms delay. The delayed reply
            // is a valid student, so only the time-out can make this row fail.
            AppDelegate::setRestClientTimeoutForTesting(300);
            HttpResponse slow = Envelope::ok(m_school->student().toJson());
            slow.delayMs = 3000;
            replaceUserReply(slow);
        } else if (setup == QLatin1String("hang up")) {
            // The server closes the connection without answering. Qt resends the idempotent GET
            // once, which gives the 2 restores in that row.
            HttpResponse gone;
            gone.hangUp = true;
            replaceUserReply(gone);
        } else if (setup == QLatin1String("not a user")) {
            // A success envelope whose data is an array, not a user object, so the reply must
            // still be treated as a failure.
            replaceUserReply(Envelope::ok(QJsonArray{1, 2}));
        } else if (setup == QLatin1String("offer optional")) {
            m_school->update().setOffer(fake::UpdateServer::Offer::Optional);
        } else if (setup == QLatin1String("offer mandatory")) {
            m_school->update().setOffer(fake::UpdateServer::Offer::Mandatory);
        } else if (setup == QLatin1String("check unreachable")) {
            // With the update server unreachable, no check is recorded, which is why the check
            // assertions below skip this setup.
            settings.updateBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
        } else if (setup == QLatin1String("check 500")) {
            // The body says an update exists, but the status is 500. The start-up must go by the
            // status and carry on to the restore.
            m_school->update().routeFirst("GET", QStringLiteral("/api/v2/appVersion/check"), [](const HttpRequest &) {
                return HttpResponse::json(R"({"code":200,"result":{"isLatest":false}})", 500);
            });
        } else if (setup == QLatin1String("check code 400")) {
            // An app code the update server does not know, which that row expects to be answered
            // with code 400.
            settings.appCode = QStringLiteral("someone_else");
        } else if (setup == QLatin1String("check silent")) {
            // The check times out at 300 ms, long before the 4000 ms reply, so the restore goes on
            // without it.
            KTUpdateCheck::setTimeoutForTesting(300);
            m_school->update().routeFirst("GET", QStringLiteral("/api/v2/appVersion/check"), [](const HttpRequest &) {
                HttpResponse r = HttpResponse::json(R"({"code":200,"result":{"isLatest":false}})");
                r.delayMs = 4000;
                return r;
            });
        }

        launch();
        QVERIFY2(settlesOn(window), qPrintable(currentClass()));

        // The update check went out once, first, with the build number and the app code.
        if (setup != QLatin1String("check unreachable")) {
            // Exactly one check is expected, with the build number and the app code from the
            // loaded settings as query values.
            const auto checks = m_school->update().requestsTo(QStringLiteral("/api/v2/appVersion/check"));
            QCOMPARE(checks.size(), 1);
            QCOMPARE(checks.first().queryValue(QStringLiteral("versionNum")), settings.version);
            QCOMPARE(checks.first().queryValue(QStringLiteral("appCode")), settings.appCode);
        }
        QCOMPARE(userRequests(), restores);
        if (restores > 0) {
            // The restore must use the tenant's organization id and the stored student's id, not
            // just any path that matches the pattern.
            const HttpRequest req = m_school->rest().requestsTo(kUserPath).first();
            QCOMPARE(req.path, QStringLiteral("/account/api/v1/organization/%1/user/%2")
                                   .arg(m_school->data().tenant.organizationId)
                                   .arg(studentId()));
        }
        // The recorded SDK start and the delegate's own flag must agree with the row.
        QCOMPARE(!XYLinkSDKScript::recordedCalls(QStringLiteral("initWithSettings")).isEmpty(), sdkStarted);
        QCOMPARE(m_delegate->hasStartedNoUpdateFlow(), sdkStarted);
        const auto logins = XYLinkSDKScript::recordedCalls(QStringLiteral("loginExternalAccount"));
        QCOMPARE(logins.size(), loggedIn ? 1 : 0);
        if (loggedIn) {
            // The meeting login passes the student id as a string and then the nickname, and the
            // user model must hold the restored record.
            QCOMPARE(logins.first().arguments.value(0).toString(), QString::number(studentId()));
            QCOMPARE(logins.first().arguments.value(1).toString(), m_school->student().nickname);
            QCOMPARE(KTUserModel::sharedInstance().id(), studentId());
            QCOMPARE(KTUserModel::sharedInstance().nickname(), m_school->student().nickname);
            QCOMPARE(KTUserModel::sharedInstance().mobile(), m_school->student().mobile);
            QVERIFY(m_delegate->bMainWindow);
        } else {
            // init cleared the user model, so an id of 0 shows no restore filled it.
            QCOMPARE(KTUserModel::sharedInstance().id(), 0);
        }

        const QStringList shown = toasts();
        if (toast.isEmpty())
            QCOMPARE(shown, QStringList());
        else
            QCOMPARE(shown, QStringList{toast == QLatin1String("network") ? networkText() : toast});

        // Counts as kept only when both "user_id" and a non-empty token are still stored.
        const bool stored = prefs().contains(QStringLiteral("user_id")) && !store().token().isEmpty();
        if (setup != QLatin1String("none"))
            QCOMPARE(stored, userKept);

        if (window == QLatin1String("KTUpdateInfoWindowController")) {
            auto *offer = qobject_cast<KTUpdateInfoWindowController *>(m_delegate->currentWindowController());
            // A mandatory offer is type 1 and an optional one is type 2. The delegate's `type`
            // must match the window's.
            const int type = setup == QLatin1String("offer mandatory") ? 1 : 2;
            QCOMPARE(offer->type(), type);
            QCOMPARE(m_delegate->type, type);
            QCOMPARE(offer->url(), m_school->update().packageUrl());
            QCOMPARE(offer->version(), QStringLiteral("1.1.0"));
            QVERIFY(!offer->des().isEmpty());
        }
    }

    void launchDecodesThePackageAddress()
    {
        // The package address contains an escaped space, and the reply has no mandatory flag and
        // no description.
        m_school->update().routeFirst("GET", QStringLiteral("/api/v2/appVersion/check"), [](const HttpRequest &) {
            return HttpResponse::json("{\"code\":200,\"result\":{\"isLatest\":false,\"versionName\":\"1.2\","
                                      "\"macUpdateUrl\":\"http://h.example/pkg/Harbor%20Vale_1.2.deb\"}}");
        });
        launch();
        QVERIFY(settlesOn(QStringLiteral("KTUpdateInfoWindowController")));
        // The delegate keeps the address decoded, for example "%20" becomes a space in the path.
        // Without a flag the offer is type 2, and without a description `des` stays empty.
        QCOMPARE(m_delegate->url.path(), QStringLiteral("/pkg/Harbor Vale_1.2.deb"));
        QCOMPARE(m_delegate->type, 2);
        QCOMPARE(m_delegate->des, QString());
    }

    // The offer's skip continues the start-up; the offer goes when the next window comes.
    void skippingTheOfferRestores()
    {
        // The offer window is held through a QPointer so its deletion can be seen. QTRY is used
        // because it goes only after the main window has come.
        signIn();
        m_school->update().setOffer(fake::UpdateServer::Offer::Optional);
        launch();
        QVERIFY(settlesOn(QStringLiteral("KTUpdateInfoWindowController")));
        QPointer<KTBaseWindowController> offer = m_delegate->currentWindowController();
        qobject_cast<KTUpdateInfoWindowController *>(offer)->updateinfoVC()->skipUpdateVersion();
        QVERIFY(settlesOn(QStringLiteral("KTMainWindowController")));
        QTRY_VERIFY(offer.isNull());
        // The skip leads to exactly one restore, the same as a start without any offer.
        QCOMPARE(userRequests(), 1);
    }

    void fadeToEntranceWhileOfflineToasts()
    {
        // fadeToMain first gives a current window to leave. Going to the main window shows no
        // toast.
        m_delegate = std::make_unique<AppDelegate>();
        m_delegate->fadeToMain();
        QCOMPARE(toasts(), QStringList());
        // The network toast shows on the entrance only while reachability reports offline. The
        // second fade shows that it does not carry over once back online.
        KTReachability::sharedInstance().setOverride(false);
        m_delegate->fadeToEntrance();
        QCOMPARE(currentClass(), QStringLiteral("KTEntranceWindowController"));
        QCOMPARE(toasts(), QStringList{networkText()});
        KTReachability::sharedInstance().setOverride(true);
        m_delegate->fadeToEntrance();
        QCOMPARE(toasts(), QStringList());
    }

    void fadeToEntranceLeavesFullScreen()
    {
        // The main window must be exposed before full screen can be requested. After the fade it
        // is either deleted or neither full screen nor visible.
        m_delegate = std::make_unique<AppDelegate>();
        m_delegate->fadeToMain();
        QPointer<KTBaseWindow> mainWindow = m_delegate->currentWindowController()->window();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow));
        mainWindow->setWindowState(mainWindow->windowState() | Qt::WindowFullScreen);
        QTRY_VERIFY(mainWindow->isFullScreen());
        m_delegate->fadeToEntrance();
        QVERIFY(mainWindow.isNull() || (!mainWindow->isFullScreen() && !mainWindow->isVisible()));
        QCOMPARE(currentClass(), QStringLiteral("KTEntranceWindowController"));
    }

    // Any 401 of a running session signs the student out before the request's own failure.
    void unauthorizedDuringASession()
    {
        // After a real restore, every token the school issued is revoked, so the next request is
        // answered 401.
        signIn();
        launch();
        QVERIFY(settlesOn(QStringLiteral("KTMainWindowController")));
        m_school->rest().revokeAllTokens();
        QString windowAtFailure;
        int failedStatus = 0;
        // The failure callback records the window at that moment. It must already be the entrance,
        // which shows the sign-out ran before the request's own failure handler.
        KTNetAPIClientManager::sharedInstance().defaultClient()->GET(
            QStringLiteral("/account/api/v1/organization/%1/user/%2")
                .arg(m_school->data().tenant.organizationId)
                .arg(studentId()),
            {}, [](const QJsonValue &) {},
            [&](int status, const QString &, const KTError &) {
                failedStatus = status;
                windowAtFailure = currentClass();
            },
            [] {});
        QTRY_COMPARE(failedStatus, 401);
        QCOMPARE(windowAtFailure, QStringLiteral("KTEntranceWindowController"));
        QVERIFY(settlesOn(QStringLiteral("KTEntranceWindowController")));
        // The sign-out removes "user_id" and the token. The last line waits for the token's
        // removal to be written.
        QVERIFY(!prefs().contains(QStringLiteral("user_id")));
        QCOMPARE(store().token(), QString());
        QVERIFY(store().waitForPendingWrites());
    }

    // A keyring slow to answer: the window stays responsive, and the restore waits for the token
    // instead of asking without it (which the school would refuse with a 401).
    void restoreWaitsForASlowKeyring()
    {
        // The token sits in the keyring, but reads are held, so the store cannot hand it over. The
        // read timeout stays at init's value.
        auto backend = std::make_unique<KTMemoryCredentialBackend>();
        KTMemoryCredentialBackend *slow = backend.get();
        slow->holdReads = true;
        store().setBackend(std::move(backend));
        slow->values.insert(KTCredentialStore::itemName, QString::fromLatin1(m_school->signIn()));
        prefs().setValue(QStringLiteral("user_id"), studentId());
        launch();
        // The start-up has made its client, and with it asked for the restore.
        QTRY_VERIFY(KTNetAPIClientManager::sharedInstance().defaultClient()
                    && KTNetAPIClientManager::sharedInstance().defaultClient()->isWaitingForToken());
        QVERIFY(m_delegate->hasStartedNoUpdateFlow());
        // A request through the gateway has been served, so a restore sent would have been too.
        std::unique_ptr<QNetworkReply> marker(KTNetworkGateway::sharedInstance().get(
            QNetworkRequest(QUrl(KTSettings::sharedInstance().restBaseUrl.toString() + QStringLiteral("/marker")))));
        QTRY_VERIFY(marker->isFinished());
        QCOMPARE(userRequests(), 0);
        // No window yet while the token is pending.
        QVERIFY(!m_delegate->currentWindowController());

        // When the keyring answers, the restore goes out carrying exactly the stored token in its
        // authorization header.
        slow->releaseReads();
        QVERIFY(settlesOn(QStringLiteral("KTMainWindowController")));
        QCOMPARE(userRequests(), 1);
        QCOMPARE(m_school->rest().requestsTo(kUserPath).first().header("authorization"),
                 slow->values.value(KTCredentialStore::itemName).toLatin1());
    }

    // A keyring that does not hand the token over signs nobody out: no restore goes out without
    // the token (the school could only refuse it), the entrance opens with the account filled in,
    // and "user_id" and the stored token stay for the next start.
    void keyringWithoutTheToken_data()
    {
        // The toast column holds a localization key, compared after localizing it.
        QTest::addColumn<QString>("keyring");
        QTest::addColumn<QString>("toast"); // "" none, else the key
        QTest::newRow("locked, its unlock declined") << "locked" << "CREDENTIAL_STORE_LOCKED";
        QTest::newRow("no answer within the read time-out") << "slow" << "CREDENTIAL_STORE_LOCKED";
        // A locked keyring whose unlock prompt is dismissed answers "not found".
        QTest::newRow("answers that there is none") << "empty" << "";
        QTest::newRow("no Secret Service") << "none" << "CREDENTIAL_STORE_UNAVAILABLE";
    }

    void keyringWithoutTheToken()
    {
        QFETCH(QString, keyring);
        QFETCH(QString, toast);
        // "none" builds a store with no keyring at all. Only "empty" leaves the token out of the
        // backend.
        KTMemoryCredentialBackend *raw = storedStudent(keyring != QLatin1String("none"));
        const QString token = QString::fromLatin1(m_school->signIn());
        if (keyring != QLatin1String("empty"))
            raw->values.insert(KTCredentialStore::itemName, token);
        // "locked" fails its reads. "slow" holds them, and they are never released, so the 300 ms
        // timeout decides.
        raw->failReads = keyring == QLatin1String("locked");
        raw->holdReads = keyring == QLatin1String("slow");

        launch();
        QVERIFY(settlesOn(QStringLiteral("KTEntranceWindowController")));
        QCOMPARE(userRequests(), 0);
        // Nobody is signed out: the user id and the account that fills the entrance are both still
        // stored.
        QCOMPARE(prefs().value(QStringLiteral("user_id")).toLongLong(), studentId());
        QCOMPARE(prefs().value(QStringLiteral("account")).toString(), m_school->student().account);
        QCOMPARE(toasts(), toast.isEmpty() ? QStringList() : QStringList{KTLocalizedString(toast)});
        // No pending writes means the token was neither erased nor rewritten, and the backend
        // still holds it where there was one.
        QVERIFY(!store().hasPendingWrites());
        if (keyring != QLatin1String("empty") && keyring != QLatin1String("none"))
            QCOMPARE(raw->values.value(KTCredentialStore::itemName), token);
    }

    // A keyring that answers after the entrance has opened (an unlock prompt answered late) is
    // not wasted: while the entrance shows the account as it was filled in, the restore goes on
    // with the token; once the student has begun to sign in, the token waits for the next start.
    void keyringAnswersLate_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("window");
        QTest::newRow("entrance untouched: restored") << "nothing" << "KTMainWindowController";
        QTest::newRow("account edited") << "edit" << "KTEntranceWindowController";
        QTest::newRow("tab switched") << "tab" << "KTEntranceWindowController";
        QTest::newRow("sign-in asked for") << "sign in" << "KTEntranceWindowController";
        QTest::newRow("keyring still locked") << "locked" << "KTEntranceWindowController";
    }

    void keyringAnswersLate()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, window);
        // The login screen becomes the entrance root for this test only. The guard clears the
        // factory on every exit, including a failed check.
        KTLoginViewController::registerAsEntranceRoot();
        auto unregister = qScopeGuard([] { KTEntranceViewController::setRootFactory({}); });
        // The keyring has the token but holds reads past the 300 ms timeout, so the entrance opens
        // first.
        KTMemoryCredentialBackend *slow = storedStudent(true);
        const QString token = QString::fromLatin1(m_school->signIn());
        slow->values.insert(KTCredentialStore::itemName, token);
        slow->holdReads = true;

        launch();
        QVERIFY(settlesOn(QStringLiteral("KTEntranceWindowController")));
        auto *entrance = qobject_cast<KTEntranceWindowController *>(m_delegate->currentWindowController());
        auto *login = qobject_cast<KTLoginViewController *>(entrance->entranceViewController()->rootViewController());
        QVERIFY(login);
        // The account from preferences is filled in. Every row except "nothing" then does what
        // counts as having begun to sign in, or keeps the keyring locked.
        QCOMPARE(login->accountTextField()->text(), m_school->student().account);
        if (meanwhile == QLatin1String("edit")) {
            // One Backspace changes the account text, which is enough to count as edited.
            QTest::keyClick(login->accountTextField(), Qt::Key_Backspace);
        } else if (meanwhile == QLatin1String("tab")) {
            // Clicking the last title button switches to the second tab, index 1.
            QTest::mouseClick(login->loginSwitchView()->titleButtonArray().last(), Qt::LeftButton);
            QTRY_COMPARE(login->loginSwitchView()->currentIndex(), 1);
        } else if (meanwhile == QLatin1String("sign in")) {
            // A sign-in request reaching the sessions route proves the attempt went out before the
            // keyring answers.
            login->editFinished(); // Return in the password field
            QTRY_COMPARE(m_school->rest().requestsTo(QStringLiteral("/account/api/v1/sessions")).size(), 1);
        } else if (meanwhile == QLatin1String("locked")) {
            // Failing reads make the late answer a refusal instead of the token.
            slow->failReads = true;
        }
        slow->releaseReads();
        QVERIFY(settlesOn(window));
        const bool restored = window == QLatin1String("KTMainWindowController");
        QCOMPARE(userRequests(), restored ? 1 : 0);
        if (restored) {
            QCOMPARE(m_school->rest().requestsTo(kUserPath).first().header("authorization"), token.toLatin1());
            QCOMPARE(KTUserModel::sharedInstance().id(), studentId());
        } else {
            // Where no restore happens, the entrance window is the same controller, not a new one.
            QCOMPARE(m_delegate->currentWindowController(), entrance);
        }
        // Whatever happened, the student and the token stay for the next start.
        QCOMPARE(prefs().value(QStringLiteral("user_id")).toLongLong(), studentId());
        QVERIFY(!store().hasPendingWrites());
        QCOMPARE(slow->values.value(KTCredentialStore::itemName), token);
    }

    // A request sent with the old token may be refused up to its time-out after the student
    // signed in again: that refusal leaves the new session as it is.
    void lateUnauthorizedKeepsTheNewSession()
    {
        // Signs in and settles on the main window, so the late request carries the first token.
        signIn();
        launch();
        QVERIFY(settlesOn(QStringLiteral("KTMainWindowController")));
        const QString oldToken = store().token();
        const QString latePath = QStringLiteral("/account/api/v1/late");
        // The late path always answers 401. Holding it keeps that answer back until released, and
        // the guard releases it if the test stops early.
        m_school->rest().routeFirst("GET", latePath, [](const HttpRequest &) { return Envelope::unauthorized(); });
        // Its refusal comes once the new session has begun, however long that took.
        m_school->rest().holdRequestsTo(latePath);
        auto letGo = qScopeGuard([&] { m_school->rest().releaseHeld(latePath); });
        KTNetAPIClient *client = KTNetAPIClientManager::sharedInstance().defaultClient();
        int lateStatus = 0;
        client->GET(latePath, {}, {}, [&](int status, const QString &, const KTError &) { lateStatus = status; }, {});
        // Once the request is held, its header shows it was sent with the old token.
        QTRY_COMPARE(m_school->rest().heldCount(latePath), 1);
        QCOMPARE(m_school->rest().requestsTo(latePath).first().header("authorization"), oldToken.toLatin1());

        // A second real sign-in issues a new token. QSignalSpy::wait gives up after five seconds
        // by default.
        KTSignInFlow flow;
        QSignalSpy signedIn(&flow, &KTSignInFlow::signedIn);
        flow.signIn({{QStringLiteral("account"), m_school->student().account},
                     {QStringLiteral("password"), m_school->student().password}},
                    m_school->student().account);
        QVERIFY(signedIn.wait());
        m_delegate->fadeToMain();
        KTBaseWindowController *session = m_delegate->currentWindowController();
        const QString newToken = store().token();
        QVERIFY(!newToken.isEmpty() && newToken != oldToken);
        QCOMPARE(lateStatus, 0); // still on its way

        // Releasing the held request now delivers the 401 from the old session.
        m_school->rest().releaseHeld(latePath);
        QTRY_COMPARE(lateStatus, 401);
        QVERIFY(settlesOn(QStringLiteral("KTMainWindowController")));
        // The refusal leaves the new session as it is: the same window, the user id, the new token
        // in the store, and the new token on the client.
        QCOMPARE(m_delegate->currentWindowController(), session);
        QCOMPARE(prefs().value(QStringLiteral("user_id")).toLongLong(), studentId());
        QCOMPARE(store().token(), newToken);
        QCOMPARE(client->authorization(), newToken.toLatin1());
        QVERIFY(store().waitForPendingWrites());
    }

    void credentialStoreUnavailableToastsOnce()
    {
        // A store with no keyring. The first entrance shows the unavailable toast, and after going
        // to the main window and back it does not show again.
        store().setBackend(std::make_unique<KTMemoryCredentialBackend>(false));
        launch();
        QVERIFY(settlesOn(QStringLiteral("KTEntranceWindowController")));
        QCOMPARE(toasts(), QStringList{KTLocalizedString(QStringLiteral("CREDENTIAL_STORE_UNAVAILABLE"))});
        m_delegate->fadeToMain();
        m_delegate->fadeToEntrance();
        QCOMPARE(toasts(), QStringList());
    }

    // A second start shows the current window again; the same one, not a new one.
    void reopenShowsTheCurrentWindow()
    {
        // A plain start with nobody stored, so the entrance is the window to reopen.
        launch();
        QVERIFY(settlesOn(QStringLiteral("KTEntranceWindowController")));
        KTBaseWindowController *controller = m_delegate->currentWindowController();
        KTBaseWindow *window = controller->window();
        window->close();
        QVERIFY(!window->isVisible());
        // A reopen request shows the closed window again and keeps the same controller. A second
        // request while it is visible changes nothing.
        m_delegate->handleReopenRequest();
        QCOMPARE(m_delegate->currentWindowController(), controller);
        QVERIFY(window->isVisible());
        // The delegate accepts reopen requests, and closing the last window does not quit the
        // application.
        QVERIFY(m_delegate->applicationShouldHandleReopen(true));
        m_delegate->handleReopenRequest();
        QCOMPARE(m_delegate->currentWindowController(), controller);
        QVERIFY(window->isVisible());
        QVERIFY(!m_delegate->applicationShouldTerminateAfterLastWindowClosed());
    }
};

HV_TEST_MAIN(TestAppDelegate)
#include "tst_appdelegate.moc"
