/*
 * Signs in, sends a captcha and saves a nickname through the flow objects alone, then checks the
 * signals they emit and the requests the demo school recorded. init gives each test its own
 * school, signed-out state and an empty shared user. The tests follow one pattern: start a flow,
 * show that a second start while it runs is dropped, wait until exactly one outcome signal has
 * fired, and count the requests by method and path.
 */
#include "AccountFixture.h"
#include "Seed.h"
#include "account/KTCaptchaFlow.h"
#include "account/KTNicknameFlow.h"
#include "account/KTSignInFlow.h"
#include "shell/KTUserModel.h"

#include <QSignalSpy>

using namespace accounttest;
using fake::Envelope;
using fake::HttpRequest;
using fake::HttpResponse;

namespace {

// Anchored path the sign-in POSTs to and its set-up PUTs to, so requests() tells the two apart by
// method alone.
const QString kSessions = QStringLiteral("^/account/api/v1/sessions$");

} // namespace

// The sign-in, captcha and nickname flows on their own, without any screen, against the demo
// school.
class TestAccountFlows : public QObject {
    Q_OBJECT
    std::unique_ptr<fake::FakeSchool> m_school;

private slots:
    void initTestCase() { QVERIFY(initServices()); }

    void init()
    {
        // The assignment destroys the previous test's school before start() runs on this one, so
        // routes an earlier test overrode cannot answer here.
        m_school = std::make_unique<fake::FakeSchool>();
        QVERIFY(startSchool(*m_school));
        resetState(*m_school);
        // Empties the shared user, which the id() == 0 checks after a failed flow depend on.
        KTUserModel::sharedInstance().copyFromModel(nullptr);
    }

    void signInRunsOnceAndRemembersOnlyACompleteOne_data()
    {
        QTest::addColumn<bool>("setUpRefused");
        QTest::newRow("complete") << false;
        QTest::newRow("set-up refused") << true;
    }
    // In the refused row only the set-up PUT fails, yet nothing may be remembered: the POST has
    // already succeeded by then.
    void signInRunsOnceAndRemembersOnlyACompleteOne()
    {
        QFETCH(bool, setUpRefused);
        if (setUpRefused)
            m_school->rest().routeFirst("PUT", kSessions,
                                        [](const HttpRequest &) { return Envelope::fail(QStringLiteral("refused")); });
        KTSignInFlow flow;
        QSignalSpy signedIn(&flow, &KTSignInFlow::signedIn);
        QSignalSpy failed(&flow, &KTSignInFlow::failed);
        const QVariantMap fields{{QStringLiteral("account"), QStringLiteral("harbor.student")},
                                 {QStringLiteral("password"), QStringLiteral("Harbor2024")}};
        flow.signIn(fields, QStringLiteral("harbor.student"));
        QVERIFY(flow.isSigningIn());
        // Dropped because a sign-in is running; had it been taken, a second POST would go out and
        // the remembered account would be someone.else.
        flow.signIn(fields, QStringLiteral("someone.else"));
        // Exactly one outcome signal, whichever it is; the row then decides which one was
        // expected.
        QTRY_COMPARE(signedIn.size() + failed.size(), 1);
        QVERIFY(!flow.isSigningIn());
        QCOMPARE(requests(*m_school, "POST", kSessions).size(), 1);
        QCOMPARE(requests(*m_school, "PUT", kSessions).size(), 1);
        KTPreferences &prefs = KTPreferences::sharedInstance();
        // A refused set-up leaves no user_id, no token and no user id behind.
        if (setUpRefused) {
            QCOMPARE(failed.first().at(0).toString(), QStringLiteral("refused"));
            QVERIFY(!prefs.contains(QStringLiteral("user_id")));
            QVERIFY(storedToken().isEmpty());
            QCOMPARE(KTUserModel::sharedInstance().id(), 0);
            return;
        }
        QCOMPARE(prefs.value(QStringLiteral("user_id")).toLongLong(), fake::seed::kStudentId);
        QCOMPARE(prefs.value(QStringLiteral("account")).toString(), QStringLiteral("harbor.student"));
        QVERIFY(!storedToken().isEmpty());
        QCOMPARE(KTUserModel::sharedInstance().id(), fake::seed::kStudentId);
    }

    void captchaOutcomes_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QByteArray>("lookupReply"); // empty: the school's own
        QTest::addColumn<QString>("outcome");
        QTest::newRow("sent") << "harbor.student" << QByteArray() << "sent";
        // A lookup reply with a record but no mobile field, which must end as noMobile without a
        // captcha request.
        QTest::newRow("no number on the account") << "x" << QByteArray(R"({"code":1,"data":{"id":5}})")
                                                  << "noMobile";
        // The school's own lookup of this account fails, so the flow ends as failed.
        QTest::newRow("unknown account") << "13900000000" << QByteArray() << "failed";
    }
    void captchaOutcomes()
    {
        QFETCH(QString, account);
        QFETCH(QByteArray, lookupReply);
        QFETCH(QString, outcome);
        // routeFirst puts this canned reply ahead of the school's own lookup handler.
        if (!lookupReply.isEmpty())
            m_school->rest().routeFirst("GET", "^/account/api/v1/user$", [lookupReply](const HttpRequest &) {
                return HttpResponse::json(lookupReply);
            });
        KTCaptchaFlow flow;
        QSignalSpy sent(&flow, &KTCaptchaFlow::sent);
        QSignalSpy noMobile(&flow, &KTCaptchaFlow::noMobile);
        QSignalSpy failed(&flow, &KTCaptchaFlow::failed);
        flow.send(account);
        QVERIFY(flow.isSending());
        QTRY_COMPARE(sent.size() + noMobile.size() + failed.size(), 1);
        QVERIFY(!flow.isSending());
        // Maps the one signal that fired to the outcome name used in the rows.
        const QString got = !sent.isEmpty() ? QStringLiteral("sent") : !noMobile.isEmpty() ? QStringLiteral("noMobile")
                                                                                           : QStringLiteral("failed");
        QCOMPARE(got, outcome);
        // Only a lookup that finds a number leads on to the captcha POST.
        QCOMPARE(requests(*m_school, "POST", "^/account/api/v1/captchas$").size(), outcome == "sent" ? 1 : 0);
    }

    void nicknameSavesOneAtATime()
    {
        // Signs in at the school directly, stores its token, rebuilds the REST client and sets
        // user_id, which is the state a completed sign-in leaves, so the save can be sent without
        // running the sign-in flow.
        KTCredentialStore::sharedInstance().setToken(QString::fromUtf8(m_school->signIn()));
        KTNetAPIClientManager::sharedInstance().setDefaultClientWithBaseURL(m_school->rest().baseUrl());
        KTPreferences::sharedInstance().setValue(QStringLiteral("user_id"), fake::seed::kStudentId);
        KTNicknameFlow flow;
        QSignalSpy finished(&flow, &KTNicknameFlow::finished);
        QVERIFY(flow.save(QStringLiteral("Renamed")));
        // Refused while the first save is pending; a single finished signal and a single PUT show
        // that it never went out.
        QVERIFY(!flow.save(QStringLiteral("Twice")));
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(finished.first().at(0).toBool());
        QCOMPARE(KTUserModel::sharedInstance().nickname(), QStringLiteral("Renamed"));
        // The \d+ stands for the user id in the path.
        QCOMPARE(requests(*m_school, "PUT", "^/account/api/v1/user/\\d+$").size(), 1);
        // Once it has ended, the next save goes out.
        QVERIFY(flow.save(QStringLiteral("Again")));
        QTRY_COMPARE(finished.size(), 2);
    }
};

HV_TEST_MAIN(TestAccountFlows)
#include "tst_accountflows.moc"
