/*
 * Exercises KTUpdateCheck against a fake HTTP server on loopback: the GET it sends, how
 * KTUpdateCheckResult reads a reply, and each path that ends in the failure callback. Each test
 * configures the shared KTSettings and the server's reply through the fixture fields, and starts a
 * check through the check helper. It then waits until one of the two callbacks has run. init
 * rebuilds the server, resets settings and clears the testing time-out before every test, so each
 * test starts from the same point.
 */
#include "HttpServer.h"
#include "HvTest.h"
#include "platform/KTNetworkGateway.h"
#include "platform/KTSettings.h"
#include "update/KTUpdateCheck.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <memory>

using fake::HttpRequest;
using fake::HttpResponse;

namespace {

// Tallies which of the two callbacks ran and keeps the last result; the tests expect exactly one
// callback per check.
struct Outcome {
    int answers = 0;
    int failures = 0;
    KTUpdateCheckResult result;
    // True after the first callback of either kind.
    bool finished() const { return answers + failures > 0; }
};

// Both callbacks hold copies of the shared pointer. The Outcome therefore lives while the check
// keeps them, and its use count drops back to 1 when the check lets them go. The optional context
// is passed straight to send.
std::shared_ptr<Outcome> check(QObject *context = nullptr)
{
    auto o = std::make_shared<Outcome>();
    KTUpdateCheck::send(
        context,
        [o](const KTUpdateCheckResult &r) {
            ++o->answers;
            o->result = r;
        },
        [o] { ++o->failures; });
    return o;
}

// Opens a loopback listener on a port the system chooses, then closes it, so the returned port has
// no listener when it is returned.
quint16 closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

} // namespace

// The update check: its request, the rules that read a reply, and every way it can fail.
class TestUpdateCheck : public QObject {
    Q_OBJECT
    std::unique_ptr<fake::HttpServer> m_server;
    // Body, HTTP status and delay of the route's answer, reset by init; tests change them before
    // starting a check.
    QByteArray m_reply;
    int m_status = 200;
    int m_delayMs = 0;

private slots:
    void init()
    {
        m_server = std::make_unique<fake::HttpServer>();
        QVERIFY(m_server->listen());
        m_reply = R"({"code":200,"result":{"isLatest":true}})";
        m_status = 200;
        m_delayMs = 0;
        // The handler captures this and reads the fields at each request, not when the route is
        // set up.
        m_server->route("GET", QStringLiteral("/api/v2/appVersion/check"), [this](const HttpRequest &) {
            HttpResponse r = HttpResponse::json(m_reply, m_status);
            r.delayMs = m_delayMs;
            return r;
        });
        KTSettings &s = KTSettings::sharedInstance();
        s.resetToDefaults();
        s.updateBaseUrl = m_server->baseUrl();
        // The REST base points somewhere other than the update server, so a check that used the
        // REST address would never reach the route.
        s.restBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:9/rest"));
        // 0 leaves the built-in time-out in force; defaultsComeFromTheBuild relies on that to see
        // 15000 ms.
        KTUpdateCheck::setTimeoutForTesting(0);
    }

    void cleanup()
    {
        // The fake server is destroyed after each test, and init listens on a fresh one.
        m_server.reset();
        KTUpdateCheck::setTimeoutForTesting(0);
    }

    // The build number and appCode go in as they stand, on a plain request: no REST headers.
    void requestCarriesVersionAndAppCodeOnly()
    {
        KTSettings &s = KTSettings::sharedInstance();
        s.version = QStringLiteral("2024.7");
        s.appCode = QStringLiteral("school_app");
        QCOMPARE(KTUpdateCheck::requestUrl().toString(),
                 m_server->baseUrl().toString() + QStringLiteral("/api/v2/appVersion/check?versionNum=2024.7&appCode=school_app"));
        auto o = check();
        QTRY_VERIFY(o->finished());
        QCOMPARE(m_server->requests().size(), 1);
        const HttpRequest &req = m_server->requests().first();
        QCOMPARE(req.method, QByteArray("GET"));
        QCOMPARE(req.target, QByteArray("/api/v2/appVersion/check?versionNum=2024.7&appCode=school_app"));
        // Each missing header is named in the failure message if it turns up.
        for (const char *header : {"Authorization", "X-Platform", "Referer", "Content-Type"})
            QVERIFY2(!req.hasHeader(header), header);
    }

    // With nothing configured but the server, the check that goes out carries the build's own
    // number and the default app code, and has the 15 s time-out (a silent server must not hold
    // the launch).
    void defaultsComeFromTheBuild()
    {
        // A 300 ms delay keeps the reply unfinished long enough to find it and read the request it
        // carries.
        m_delayMs = 300;
        auto o = check();
        // The request as it left, on its way.
        auto underWay = [] {
            // Replies are looked up as children of the shared gateway's manager, so only a check
            // sent through that manager can be found.
            const auto replies = KTNetworkGateway::sharedInstance().manager()->findChildren<QNetworkReply *>();
            for (QNetworkReply *r : replies)
                if (!r->isFinished())
                    return r;
            return static_cast<QNetworkReply *>(nullptr);
        };
        QTRY_VERIFY(underWay());
        QCOMPARE(underWay()->request().transferTimeout(), 15000);
        QTRY_VERIFY(o->finished());
        QCOMPARE(o->answers, 1);
        QCOMPARE(m_server->requests().size(), 1);
        const HttpRequest &req = m_server->requests().first();
        QCOMPARE(req.queryValue(QStringLiteral("appCode")), QStringLiteral("harborvale_app_mac"));
        // With settings reset to defaults, versionNum must equal the build number this test is
        // compiled with.
        QCOMPARE(req.queryValue(QStringLiteral("versionNum")), QStringLiteral(HARBORVALE_BUILD_NUMBER));
    }

    void replyRules_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("isLatest");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("versionName");
        QTest::addColumn<QString>("description");

        // type is 1 only when isMandatory is true; a missing isMandatory counts as optional, 2.
        QTest::newRow("latest") << QByteArray(R"({"code":200,"result":{"isLatest":true}})") << true << true << 2
                                << QString() << QString();
        QTest::newRow("optional, isMandatory absent")
            << QByteArray(R"({"code":200,"result":{"isLatest":false,"versionName":"1.2","description":"notes"}})")
            << true << false << 2 << QStringLiteral("1.2") << QStringLiteral("notes");
        QTest::newRow("optional") << QByteArray(R"({"code":200,"result":{"isLatest":false,"isMandatory":false}})")
                                  << true << false << 2 << QString() << QString();
        QTest::newRow("mandatory") << QByteArray(R"({"code":200,"result":{"isLatest":false,"isMandatory":true}})")
                                   << true << false << 1 << QString() << QString();
        // code may be the number 200 or the text "200". Any other value, or no code at all, gives
        // answered false, yet the answer callback still runs rather than the failure one.
        QTest::newRow("code as text") << QByteArray(R"({"code":"200","result":{"isLatest":false}})") << true << false
                                      << 2 << QString() << QString();
        QTest::newRow("code 500") << QByteArray(R"({"code":500,"result":{"isLatest":false}})") << false << false << 2
                                  << QString() << QString();
        QTest::newRow("code as other text") << QByteArray(R"({"code":"ok","result":{"isLatest":false}})") << false
                                            << false << 2 << QString() << QString();
        QTest::newRow("no code") << QByteArray(R"({"result":{"isLatest":false}})") << false << false << 2 << QString()
                                 << QString();
        // A 200 code with no result object counts as answered and not latest.
        QTest::newRow("no result") << QByteArray(R"({"code":200})") << true << false << 2 << QString() << QString();
    }

    void replyRules()
    {
        QFETCH(QByteArray, reply);
        m_reply = reply;
        auto o = check();
        QTRY_VERIFY(o->finished());
        // Every row reaches the answer callback exactly once; only answered tells whether the
        // reply's content counted.
        QCOMPARE(o->answers, 1);
        QCOMPARE(o->failures, 0);
        QFETCH(bool, answered);
        QFETCH(bool, isLatest);
        QFETCH(int, type);
        QFETCH(QString, versionName);
        QFETCH(QString, description);
        QCOMPARE(o->result.answered, answered);
        // An unanswered result is not read any further.
        if (answered) {
            QCOMPARE(o->result.isLatest, isLatest);
            QCOMPARE(o->result.type(), type);
            QCOMPARE(o->result.versionName, versionName);
            QCOMPARE(o->result.description, description);
        }
    }

    // The launch decodes the address; the text itself stays as received.
    void packageAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("launchUrl");
        QTest::newRow("encoded space") << QStringLiteral("http://h.example/pkg/Harbor%20Vale_1.1.deb")
                                       << QStringLiteral("http://h.example/pkg/Harbor Vale_1.1.deb");
        QTest::newRow("plain") << QStringLiteral("https://h.example/a.deb") << QStringLiteral("https://h.example/a.deb");
        QTest::newRow("absent") << QString() << QString();
        QTest::newRow("not an address") << QStringLiteral("no address here") << QString();
    }

    void packageAddress()
    {
        QFETCH(QString, text);
        QFETCH(QString, launchUrl);
        // For the absent row the key holds JSON null, which must read back as a null string with
        // no launch address.
        const QJsonObject reply{{QStringLiteral("code"), 200},
                                {QStringLiteral("result"),
                                 QJsonObject{{QStringLiteral("macUpdateUrl"), text.isNull() ? QJsonValue() : QJsonValue(text)}}}};
        const KTUpdateCheckResult r = KTUpdateCheckResult::fromReply(reply);
        QCOMPARE(r.macUpdateUrl, text.isNull() ? QString() : text);
        // launchUrl is invalid both for a missing value and for text that is not an address;
        // PrettyDecoded shows %20 as a space for the comparison.
        QCOMPARE(r.launchUrl().isValid(), !launchUrl.isEmpty());
        if (!launchUrl.isEmpty())
            QCOMPARE(r.launchUrl().toString(QUrl::PrettyDecoded), launchUrl);
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        // A 500 fails even with a body that would otherwise be a good answer.
        QTest::newRow("HTTP 500") << QByteArray(R"({"code":200,"result":{"isLatest":false}})") << 500;
        QTest::newRow("HTTP 404") << QByteArray("not here") << 404;
        // A 200 status alone is not enough: bodies that are not a JSON object fail rather than
        // count as unanswered.
        QTest::newRow("not JSON") << QByteArray("<html>upgrade</html>") << 200;
        QTest::newRow("JSON but no object") << QByteArray("[1,2]") << 200;
        QTest::newRow("empty body") << QByteArray() << 200;
    }

    void failures()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        m_reply = reply;
        m_status = status;
        auto o = check();
        QTRY_VERIFY(o->finished());
        QCOMPARE(o->failures, 1);
        QCOMPARE(o->answers, 0);
    }

    void unreachableServerFails()
    {
        // Nothing listens on the port, so the connection fails, and the failure callback must
        // still run once.
        KTSettings::sharedInstance().updateBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
        auto o = check();
        QTRY_VERIFY(o->finished());
        QCOMPARE(o->failures, 1);
    }

    void noUpdateServerConfiguredFails()
    {
        // With an empty update URL the check still ends, through the failure callback.
        KTSettings::sharedInstance().updateBaseUrl = QUrl();
        auto o = check();
        QTRY_VERIFY(o->finished());
        QCOMPARE(o->failures, 1);
    }

    // A server that never answers must not hold the launch forever.
    void silentServerTimesOut()
    {
        // The reply would come after 5000 ms, the check gives up at 300, and the test waits up to
        // 3000 ms for the failure.
        KTUpdateCheck::setTimeoutForTesting(300);
        m_delayMs = 5000;
        auto o = check();
        QTRY_VERIFY_WITH_TIMEOUT(o->finished(), 3000);
        QCOMPARE(o->failures, 1);
        QCOMPARE(o->answers, 0);
    }

    void goneContextHearsNothing()
    {
        m_delayMs = 200;
        auto context = std::make_unique<QObject>();
        auto o = check(context.get());
        // Destroying the context before the 200 ms reply arrives must keep both callbacks from
        // ever running.
        context.reset();
        // The check has let go of its callbacks: they can never run now.
        QTRY_COMPARE(o.use_count(), 1);
        QVERIFY(!o->finished());
    }
};

HV_TEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
