/*
 * Runs KTNetAPIClient against a local fake HTTP server and pins down three things: how a REST
 * request is built, how its reply is sorted into the success or failure callback, and how the
 * Authorization token passes between replies, the client and KTCredentialStore. init gives each
 * test a new server whose address becomes the REST base URL, forces reachability on and empties
 * the stored token. cleanup undoes the keyring backend, reachability and reply-limit changes that
 * tests make. The send helper records every callback into a shared Outcome, so tests can check the
 * exact order and that each callback ran on the GUI thread. The unauthorized notification is
 * observed for the whole run into m_notified.
 */
#include "HvTest.h"
#include "HttpServer.h"
#include "platform/KTCredentialStore.h"
#include "platform/KTKeychainBackend.h"
#include "platform/KTMemoryCredentialBackend.h"
#include "platform/KTNetworkGateway.h"
#include "platform/KTNotificationCenter.h"
#include "platform/KTReachability.h"
#include "platform/KTSettings.h"
#include "shell/KTNetAPIClientManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

using fake::HttpRequest;
using fake::HttpResponse;

namespace {

// What one request's callbacks saw, in the order they ran.
struct Outcome {
    QStringList events;
    // Undefined rather than null, so a success without data can be told apart from one whose data
    // is JSON null.
    QJsonValue data = QJsonValue(QJsonValue::Undefined);
    // -1 is not an HTTP status, so it shows the failure callback never ran.
    int status = -1;
    QString message;
    // A code that no reply produces; rows that expect success check that it is still there.
    KTError error{12345, {}};
    // Starts true and is only ever and-ed, so one callback off the GUI thread leaves it false.
    bool onGuiThread = true;
    // Completion is marked by the done callback, which the tests expect after either success or
    // failure.
    bool finished() const { return events.contains(QLatin1String("done")); }
};

std::shared_ptr<Outcome> send(KTNetAPIClient &client, const QString &path, const QVariantMap &params = {},
                              int method = KTNetAPIClient::MethodGET, QObject *context = nullptr)
{
    // Each callback holds a share of the record, so it stays alive for as long as the client keeps
    // the callbacks, even after the test has dropped its pointer.
    auto o = std::make_shared<Outcome>();
    auto onGui = [o] { o->onGuiThread = o->onGuiThread && QThread::currentThread() == qApp->thread(); };
    client.requestDataWithPath(
        path, params, method,
        [o, onGui](const QJsonValue &data) {
            onGui();
            o->events << "success";
            o->data = data;
        },
        [o, onGui](int status, const QString &message, const KTError &error) {
            onGui();
            o->events << "fail";
            o->status = status;
            o->message = message;
            o->error = error;
        },
        [o, onGui] {
            onGui();
            o->events << "done";
        },
        context);
    return o;
}

// Every KTKeychainBackend in this file opens this name, so a fresh store reads exactly what the
// shared store wrote.
const QString kService = QStringLiteral("harborvale-test-netapiclient");

quint16 closedPort()
{
    // Listening on port 0 lets the system pick a free port. Closing straight away leaves a port
    // number nobody listens on, so connecting to it is refused.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

QJsonValue jsonValue(const QByteArray &text)
{
    if (text.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    // QJsonDocument parses only arrays or objects at the top level, so the text is wrapped in
    // brackets and the first element is taken: 7 becomes [7] and gives 7. Empty text gives
    // Undefined, matching Outcome's default data.
    return QJsonDocument::fromJson("[" + text + "]").array().at(0);
}

} // namespace

class TestNetAPIClient : public QObject {
    Q_OBJECT
    std::unique_ptr<fake::HttpServer> m_server;
    // Owner of the run-long observer registration made in initTestCase.
    QObject m_observer;
    QStringList m_notified; // shared with the outcome of the request under test

    KTCredentialStore &store() { return KTCredentialStore::sharedInstance(); }

    void setStoredToken(const QString &token)
    {
        if (token.isEmpty())
            store().removeToken();
        else
            store().setToken(token);
        // Waiting for the keyring write means a client or fresh store created next reads the new
        // value.
        QVERIFY(store().waitForPendingWrites());
    }

private slots:
    void initTestCase()
    {
        // A service name of its own: test programs run in parallel on one keyring.
        store().setBackend(std::make_unique<KTKeychainBackend>(kService));
        store().loadToken();
        // loadToken reads asynchronously, so the store is asked about availability only after the
        // read has ended.
        QTRY_VERIFY(!store().isReading());
        QVERIFY2(store().isAvailable(), "the test services provide a Secret Service");
        KTNotificationCenter::defaultCenter().addObserver(&m_observer, HttpUnauthorizedNotification,
                                                          [this](const KTNotification &) { m_notified << "notify"; });
    }

    void init()
    {
        // A new server per test, so routes, held requests and recorded requests never carry over.
        m_server = std::make_unique<fake::HttpServer>();
        QVERIFY(m_server->listen());
        KTSettings::sharedInstance().restBaseUrl = m_server->baseUrl();
        // Reachability is forced on so results do not depend on the machine's network; replyCases
        // switches it off for its offline row.
        KTReachability::sharedInstance().setOverride(true);
        m_notified.clear();
        setStoredToken({});
    }

    void cleanup()
    {
        m_server.reset();
        // Tests that script the keyring leave a backend of their own behind.
        store().setBackend(std::make_unique<KTKeychainBackend>(kService));
        KTReachability::sharedInstance().setOverride(std::nullopt);
        // oversizedReplyFails lowers the gateway's reply limit, which every later test shares.
        KTNetworkGateway::sharedInstance().setReplyLimit(KTNetworkGateway::defaultReplyLimit);
    }

    // Every request leaves with its time-out, whichever way it is sent: 15 s for REST requests
    // (also one held for the stored token), 120 s for uploads.
    void timeoutDefaults()
    {
        auto backend = std::make_unique<KTMemoryCredentialBackend>();
        KTMemoryCredentialBackend *slow = backend.get();
        // Held reads keep the store busy, so the first request below has to wait for the token
        // before it goes out.
        slow->holdReads = true;
        store().setBackend(std::move(backend));
        // The pattern /t.* matches both /t and /t-held.
        m_server->route("*", "/t.*", [](const HttpRequest &) { return HttpResponse::json(R"({"code":1})"); });
        m_server->route("POST", "/api/v1/upload",
                        [](const HttpRequest &) { return HttpResponse::json(R"({"result":[]})"); });
        // Every reply stays under way until its time-out has been read.
        m_server->holdRequestsTo(QStringLiteral(".*"));
        // Uploads go to their own base URL, here the same server, and arrive at /api/v1/upload.
        KTSettings::sharedInstance().uploadBaseUrl = QUrl(m_server->baseUrl().toString() + '/');
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("p.png"));
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Three bytes are enough, because the server answers every upload the same whatever the
        // file holds.
        file.write("png");
        file.close();

        KTNetAPIClient client(m_server->baseUrl());
        // 15000 ms is the default REST time-out before anything is set.
        QCOMPARE(client.timeout(), 15000);
        QList<std::shared_ptr<Outcome>> outcomes;
        // Sent while the store is still reading, so it waits; releasing the reads then lets it
        // leave.
        outcomes << send(client, "/t-held");
        slow->releaseReads();
        for (int method : {KTNetAPIClient::MethodGET, KTNetAPIClient::MethodPOST, KTNetAPIClient::MethodPUT,
                           KTNetAPIClient::MethodDELETE})
            outcomes << send(client, "/t", {}, method);
        bool uploaded = false;
        KTNetAPIClient::uploadImages({picture}, [&](const QJsonValue &) { uploaded = true; }, {});

        // The replies under way, as the network manager sends them.
        QHash<QString, QList<int>> timeouts;
        // QTRY_VERIFY re-evaluates the lambda until all six replies exist as children of the
        // gateway's network manager. Grouping by URL path collects the four /t methods into one
        // list of four.
        QTRY_VERIFY([&] {
            timeouts.clear();
            const auto replies = KTNetworkGateway::sharedInstance().manager()->findChildren<QNetworkReply *>();
            for (const QNetworkReply *reply : replies)
                timeouts[reply->url().path()] << reply->request().transferTimeout();
            return timeouts.value("/t").size() == 4 && timeouts.contains("/t-held")
                && timeouts.contains("/api/v1/upload");
        }());
        QCOMPARE(timeouts.value("/t"), (QList<int>{15000, 15000, 15000, 15000}));
        QCOMPARE(timeouts.value("/t-held"), QList<int>{15000});
        QCOMPARE(timeouts.value("/api/v1/upload"), QList<int>{120000});
        // Releasing every held reply and waiting for each outcome leaves no request under way for
        // later tests.
        m_server->releaseHeld();
        QTRY_VERIFY(uploaded);
        for (const auto &o : outcomes)
            QTRY_VERIFY(o->finished());
        store().setBackend(std::make_unique<KTKeychainBackend>(kService));
    }

    // The rows fall into groups. A 2xx JSON object with code 1, as a number or as text, succeeds
    // with its data field passed through untouched, whether present or not. Code 0, a missing
    // code, a non-object, or a code past the integer range fails with status 200, the msg text or
    // a null message, and error 0. Unreadable bodies fail with -1017. Any non-2xx status fails
    // with -1011 and the msg if the body is JSON; a 401 first posts the notification. Transport
    // failures give status 0 and their own codes.
    void replyCases_data()
    {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("hangUp");
        QTest::addColumn<QString>("target");    // "" = the server, else a special address
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QByteArray>("data");   // expected success value as JSON ("" = absent)
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");   // expected message; "<null>" = absent
        QTest::addColumn<int>("errorCode");

        const QStringList ok{"success", "done"};
        const QStringList failed{"fail", "done"};
        const QString null = QStringLiteral("<null>");
        QTest::newRow("code 1 with an object")
            << 200 << QByteArray(R"({"code":1,"data":{"id":7,"name":"Ann"},"msg":"ok"})") << 0 << false << "" << true
            << ok << QByteArray(R"({"id":7,"name":"Ann"})") << -1 << "" << 12345;
        QTest::newRow("code 1 as text, data a list")
            << 200 << QByteArray(R"({"code":"1","data":[1,"2"]})") << 0 << false << "" << true
            << ok << QByteArray(R"([1,"2"])") << -1 << "" << 12345;
        QTest::newRow("code 1 without data")
            << 200 << QByteArray(R"({"code":1})") << 0 << false << "" << true << ok << QByteArray() << -1 << "" << 12345;
        QTest::newRow("ids as text and as numbers pass through untouched")
            << 200 << QByteArray(R"({"code":1,"data":{"id":"123","lessonId":456,"big":9007199254740991,"n":null}})")
            << 0 << false << "" << true
            << ok << QByteArray(R"({"id":"123","lessonId":456,"big":9007199254740991,"n":null})") << -1 << "" << 12345;
        QTest::newRow("code 0 with msg")
            << 200 << QByteArray(R"({"code":0,"msg":"账号或密码错误"})") << 0 << false << "" << true
            << failed << QByteArray() << 200 << QString::fromUtf8("账号或密码错误") << 0;
        QTest::newRow("code missing, msg null")
            << 200 << QByteArray(R"({"data":{"id":1},"msg":null})") << 0 << false << "" << true
            << failed << QByteArray() << 200 << null << 0;
        QTest::newRow("JSON that is no envelope")
            << 200 << QByteArray(R"([1,2])") << 0 << false << "" << true << failed << QByteArray() << 200 << null << 0;
        // Values a decoder cannot hold: a code past the integer range reads as the end of it
        // (not 1), a nesting deeper than the JSON reader follows is an unreadable reply.
        QTest::newRow("code past the integer range")
            << 200 << QByteArray(R"({"code":4294967297,"data":{"id":1},"msg":"no"})") << 0 << false << "" << true
            << failed << QByteArray() << 200 << "no" << 0;
        QTest::newRow("data nested thousands deep")
            << 200 << QByteArray(R"({"code":1,"data":)") + QByteArray(5000, '[') + QByteArray(5000, ']') + '}'
            << 0 << false << "" << true << failed << QByteArray() << 200 << null << -1017;
        QTest::newRow("empty body")
            << 200 << QByteArray() << 0 << false << "" << true << failed << QByteArray() << 200 << null << -1017;
        QTest::newRow("2xx body that is not JSON")
            << 200 << QByteArray("<html>oops</html>") << 0 << false << "" << true
            << failed << QByteArray() << 200 << null << -1017;
        QTest::newRow("401 with msg")
            << 401 << QByteArray(R"({"msg":"登录已过期"})") << 0 << false << "" << true
            << QStringList{"notify", "fail", "done"} << QByteArray() << 401 << QString::fromUtf8("登录已过期") << -1011;
        QTest::newRow("401 without body")
            << 401 << QByteArray() << 0 << false << "" << true
            << QStringList{"notify", "fail", "done"} << QByteArray() << 401 << null << -1011;
        QTest::newRow("500 not JSON")
            << 500 << QByteArray("Internal Server Error") << 0 << false << "" << true
            << failed << QByteArray() << 500 << null << -1011;
        QTest::newRow("404 with a JSON msg")
            << 404 << QByteArray(R"({"code":404,"msg":"not found"})") << 0 << false << "" << true
            << failed << QByteArray() << 404 << "not found" << -1011;
        // 3000 ms of delay against the 400 ms time-out set below.
        QTest::newRow("slow server past the time-out")
            << 200 << QByteArray(R"({"code":1})") << 3000 << false << "" << true
            << failed << QByteArray() << 0 << null << -1001;
        QTest::newRow("server hangs up")
            << 200 << QByteArray() << 0 << true << "" << true << failed << QByteArray() << 0 << null << -1005;
        // Status 0 shows that no HTTP reply arrived. The closed and offline rows differ only in
        // reachability, which changes the code from -1004 to -1009.
        QTest::newRow("closed port")
            << 0 << QByteArray() << 0 << false << "closed" << true << failed << QByteArray() << 0 << null << -1004;
        QTest::newRow("closed port while offline")
            << 0 << QByteArray() << 0 << false << "closed" << false << failed << QByteArray() << 0 << null << -1009;
        // The .invalid top-level domain never resolves, so this request fails at name lookup.
        QTest::newRow("host not found")
            << 0 << QByteArray() << 0 << false << "http://harborvale-test.invalid/" << true
            << failed << QByteArray() << 0 << null << -1003;
    }

    void replyCases()
    {
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, body);
        QFETCH(int, delayMs);
        QFETCH(bool, hangUp);
        QFETCH(QString, target);
        QFETCH(bool, reachable);
        QFETCH(QStringList, events);
        QFETCH(QByteArray, data);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(int, errorCode);

        // Whatever the method, /case answers with this row's status, body, delay and hang-up.
        m_server->route("*", "/case", [=](const HttpRequest &) {
            HttpResponse r = HttpResponse::json(body, httpStatus);
            r.delayMs = delayMs;
            r.hangUp = hangUp;
            return r;
        });
        QUrl base = m_server->baseUrl();
        if (target == QLatin1String("closed"))
            base = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
        else if (!target.isEmpty())
            base = QUrl(target);
        KTReachability::sharedInstance().setOverride(reachable);

        KTNetAPIClient client(base);
        // A 400 ms time-out makes the slow row fail fast, well inside the 5000 ms wait below.
        client.setTimeoutForTesting(400);
        auto o = send(client, QStringLiteral("/case"));
        // The notification observer writes into the same record, so the order is one list.
        QObject tap;
        // send only queues the request, and nothing is delivered until QTRY spins the event loop,
        // so this observer is in place before any reply.
        KTNotificationCenter::defaultCenter().addObserver(&tap, HttpUnauthorizedNotification,
                                                          [o](const KTNotification &) { o->events << "notify"; });
        QTRY_VERIFY_WITH_TIMEOUT(o->finished(), 5000);
        QCOMPARE(o->events, events);
        QVERIFY(o->onGuiThread);
        QCOMPARE(o->data, jsonValue(data));
        QCOMPARE(o->status, status);
        if (message == QLatin1String("<null>"))
            QVERIFY2(o->message.isNull(), qPrintable(o->message));
        else
            QCOMPARE(o->message, message);
        QCOMPARE(o->error.code, errorCode);
        // Whatever the outcome, the client keeps no request counted as pending.
        QCOMPARE(client.pendingRequests(), 0);
    }

    void unauthorizedPostedOnceAndOnlyFor401()
    {
        m_server->route("*", "/a", [](const HttpRequest &) { return HttpResponse::json(R"({"msg":"x"})", 401); });
        m_server->route("*", "/b", [](const HttpRequest &) { return HttpResponse::json(R"({"msg":"x"})", 403); });
        KTNetAPIClient client(m_server->baseUrl());
        auto a = send(client, "/a");
        auto b = send(client, "/b");
        QTRY_VERIFY(a->finished() && b->finished());
        // The 403 fails like any non-2xx reply but posts nothing; the 401 posts exactly once.
        QCOMPARE(m_notified, QStringList{"notify"});
    }

    // Only a 401 for the token in use signs out, and only a reply to a request sent with the
    // token in use renews it. A request may still be on its way (up to its time-out) when a
    // sign-in replaces the token or a log-out drops it; its reply then speaks of a token nobody
    // uses any more, and one that renews it would bring back a session that has ended.
    void lateReplies_data()
    {
        QTest::addColumn<bool>("renewal"); // the late reply: a success with a new token, or a 401
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("notifications");
        // meanwhile names what happens while /late is held at the server: nothing, a sign-in, a
        // log-out, a second refused request, or a keyring that fails to read, either alone or
        // followed by a sign-in.
        QTest::addColumn<QByteArray>("authorization"); // the client's afterwards

        QTest::newRow("token unchanged: signs out") << false << "nothing" << 1 << QByteArray();
        QTest::newRow("a sign-in replaced the token") << false << "sign-in" << 0 << QByteArray("token-new");
        QTest::newRow("a log-out dropped the token") << false << "log-out" << 0 << QByteArray();
        QTest::newRow("two refusals of one token: one sign-out") << false << "second refusal" << 1 << QByteArray();
        QTest::newRow("keyring could not be read, no token sent") << false << "unreadable" << 0 << QByteArray();
        QTest::newRow("keyring could not be read, then a sign-in") << false << "unreadable, sign-in" << 0
                                                                   << QByteArray("token-new");
        QTest::newRow("renewal, token unchanged: renewed") << true << "nothing" << 0 << QByteArray("token-renewed");
        QTest::newRow("renewal after a sign-in: the new token stays") << true << "sign-in" << 0
                                                                      << QByteArray("token-new");
        QTest::newRow("renewal after a log-out: no token comes back") << true << "log-out" << 0 << QByteArray();
    }

    void lateReplies()
    {
        QFETCH(bool, renewal);
        QFETCH(QString, meanwhile);
        QFETCH(int, notifications);
        QFETCH(QByteArray, authorization);
        const bool unreadable = meanwhile.startsWith(QLatin1String("unreadable"));
        if (unreadable) {
            auto backend = std::make_unique<KTMemoryCredentialBackend>();
            // The backend holds a token but fails every read, so the client starts without one and
            // /late goes out with no Authorization header.
            backend->values.insert(KTCredentialStore::itemName, QStringLiteral("token-locked-away"));
            backend->failReads = true;
            store().setBackend(std::move(backend));
        } else {
            setStoredToken(QStringLiteral("token-old"));
        }
        m_server->route("*", "/late", [renewal](const HttpRequest &) {
            // A renewal reply succeeds and carries token-renewed in its Authorization header;
            // otherwise the reply is a 401.
            HttpResponse r = renewal
                ? HttpResponse::json(R"({"code":1,"data":{}})").withHeader("Authorization", "token-renewed")
                : HttpResponse::json(R"({"msg":"expired"})", 401);
            return r;
        });
        // The reply to "/late" comes once what happens meanwhile has happened.
        m_server->holdRequestsTo(QStringLiteral("/late"));
        m_server->route("*", "/signin", [](const HttpRequest &) {
            return HttpResponse::json(R"({"code":1,"data":{}})").withHeader("Authorization", "token-new");
        });
        KTNetAPIClient client(m_server->baseUrl());
        // Waiting until the token read is over makes /late carry token-old, the token in use when
        // it was sent.
        QTRY_VERIFY(!client.isWaitingForToken());
        auto late = send(client, "/late");
        std::shared_ptr<Outcome> second;
        if (meanwhile == QLatin1String("second refusal"))
            second = send(client, "/late");
        // The meanwhile step runs only after the server has received /late, and the second /late
        // if one was sent, so those requests went out with the earlier token.
        QTRY_COMPARE(int(m_server->requestsTo("/late").size()), second ? 2 : 1);
        // endsWith covers both sign-in rows. The sign-in finishes and sets token-new while /late
        // is still held.
        if (meanwhile.endsWith(QLatin1String("sign-in"))) {
            auto signIn = send(client, "/signin", {}, KTNetAPIClient::MethodPOST);
            QTRY_VERIFY(signIn->finished());
            QVERIFY(!late->finished());
        } else if (meanwhile == QLatin1String("log-out")) {
            // A log-out both drops the client's header and removes the stored token.
            client.clearAuthorization();
            store().removeToken();
        }
        m_server->releaseHeld(QStringLiteral("/late"));
        QTRY_VERIFY(late->finished());
        if (second)
            QTRY_VERIFY(second->finished());
        // The caller still hears of the refusal.
        QCOMPARE(late->events, renewal ? QStringList({"success", "done"}) : QStringList({"fail", "done"}));
        QCOMPARE(late->status, renewal ? -1 : 401);
        QCOMPARE(m_notified.size(), notifications);
        QCOMPARE(client.authorization(), authorization);
        // The store's token is compared only where a token is expected or the reply was a renewal;
        // after a plain 401 its removal is left to the sign-out.
        if (!authorization.isEmpty() || renewal)
            QCOMPARE(store().token(), QString::fromLatin1(authorization));
        if (renewal) {
            // Nor is it in the keyring, where the next start would pick it up.
            QVERIFY(store().waitForPendingWrites());
            KTCredentialStore fresh(std::make_unique<KTKeychainBackend>(kService));
            fresh.loadToken();
            QTRY_VERIFY(!fresh.isReading());
            // After a renewal that came too late, the keyring still holds token-new, or nothing
            // after a log-out; after a timely renewal it holds token-renewed.
            QCOMPARE(fresh.token(), QString::fromLatin1(authorization));
        }
        const QByteArray sent = unreadable ? QByteArray() : QByteArray("token-old");
        // The header /late went out with is always the token from before the meanwhile step, or
        // none when the keyring could not be read.
        QCOMPARE(m_server->requestsTo("/late").first().header("authorization"), sent);
    }

    void headersSent()
    {
        setStoredToken(QStringLiteral("token-A"));
        m_server->route("*", "/h", [](const HttpRequest &) { return HttpResponse::json(R"({"code":1})"); });
        // The base carries a path. /h is absolute, so it replaces /api in the request line, while
        // the Referer still names the whole base.
        const QUrl base(m_server->baseUrl().toString() + QStringLiteral("/api"));
        KTNetAPIClient client(base);
        auto g = send(client, "/h");
        auto p = send(client, "/h", {{"a", 1}}, KTNetAPIClient::MethodPOST);
        QTRY_VERIFY(g->finished() && p->finished());
        QCOMPARE(m_server->requests().size(), 2);
        for (const HttpRequest &r : m_server->requests()) {
            QCOMPARE(r.header("content-type"), QByteArray("application/json"));
            QCOMPARE(r.header("accept"), QByteArray("application/json"));
            QCOMPARE(r.header("x-platform"), QByteArray("PC"));
            QCOMPARE(r.header("authorization"), QByteArray("token-A"));
            QCOMPARE(r.header("referer"), base.toString().toUtf8());
        }
    }

    void tokenHandOver()
    {
        // No token stored: nothing is sent until a reply supplies one.
        m_server->route("*", "/signin", [](const HttpRequest &) {
            return HttpResponse::json(R"({"code":1,"data":{}})").withHeader("Authorization", "token-B");
        });
        m_server->route("*", "/refused", [](const HttpRequest &) {
            return HttpResponse::json(R"({"code":0,"msg":"no"})").withHeader("Authorization", "token-C");
        });
        m_server->route("*", "/plain", [](const HttpRequest &) { return HttpResponse::json(R"({"code":1})"); });
        m_server->route("*", "/expired", [](const HttpRequest &) {
            return HttpResponse::json(R"({"msg":"expired"})", 401).withHeader("Authorization", "token-X");
        });
        KTNetAPIClient client(m_server->baseUrl());
        QVERIFY(client.authorization().isEmpty());

        auto first = send(client, "/signin", {}, KTNetAPIClient::MethodPOST);
        QTRY_VERIFY(first->finished());
        // While the client holds no token, no Authorization header is sent at all, not even an
        // empty one.
        QVERIFY(!m_server->requests().at(0).headers.contains("authorization"));
        // The token comes from the reply's Authorization header.
        QCOMPARE(client.authorization(), QByteArray("token-B"));

        auto second = send(client, "/plain");
        QTRY_VERIFY(second->finished());
        QCOMPARE(m_server->requests().at(1).header("authorization"), QByteArray("token-B"));

        // A reply whose envelope says "failed" still hands over its token.
        auto third = send(client, "/refused", {}, KTNetAPIClient::MethodPOST);
        QTRY_VERIFY(third->finished());
        QCOMPARE(third->events, (QStringList{"fail", "done"}));
        // A failed HTTP reply does not; a 401 refused the token, so the client stops sending it
        // (the stored token is the sign-out's to remove).
        auto fourth = send(client, "/expired");
        QTRY_VERIFY(fourth->finished());
        QVERIFY(client.authorization().isEmpty());
        auto afterExpiry = send(client, "/plain");
        QTRY_VERIFY(afterExpiry->finished());
        // After the 401 the request goes out without any Authorization header, and token-X from
        // the 401 reply was not taken.
        QVERIFY(!m_server->requests().last().headers.contains("authorization"));

        // In the Secret Service, as a fresh store on its own connection reads it.
        QVERIFY(store().waitForPendingWrites());
        KTCredentialStore fresh(std::make_unique<KTKeychainBackend>(kService));
        fresh.loadToken();
        QTRY_VERIFY(!fresh.isReading());
        // The keyring still holds token-C: the 401 neither stored its token-X nor removed the
        // stored one.
        QCOMPARE(fresh.token(), QStringLiteral("token-C"));
        // A client made later starts with it.
        KTNetAPIClient next(m_server->baseUrl());
        auto fifth = send(next, "/plain");
        QTRY_VERIFY(fifth->finished());
        QCOMPARE(m_server->requests().last().header("authorization"), QByteArray("token-C"));
    }

    // The keyring may take seconds to answer: requests made meanwhile wait for the token
    // instead of going out without it, and go out in order once it is read.
    void requestsWaitForTheStoredToken()
    {
        auto backend = std::make_unique<KTMemoryCredentialBackend>();
        KTMemoryCredentialBackend *slow = backend.get();
        slow->values.insert(KTCredentialStore::itemName, QStringLiteral("token-late"));
        slow->holdReads = true;
        store().setBackend(std::move(backend));
        m_server->route("*", "/p.*", [](const HttpRequest &) { return HttpResponse::json(R"({"code":1})"); });

        KTNetAPIClient client(m_server->baseUrl());
        // With the read held, the client is already waiting for its token when it is created.
        QVERIFY(client.isWaitingForToken());
        QVERIFY(store().isReading());
        auto first = send(client, "/p1");
        auto *gone = new QObject;
        // This request's context is deleted while the request waits; it must neither go out nor
        // call back.
        auto dropped = send(client, "/p-dropped", {}, KTNetAPIClient::MethodGET, gone);
        auto second = send(client, "/p2", {{"a", 1}}, KTNetAPIClient::MethodPOST);
        // The count includes all three queued requests, the one about to be dropped too, since its
        // context is not yet deleted.
        QCOMPARE(client.pendingRequests(), 3);
        delete gone;
        // A request through the gateway has been served, so one sent by the client would have been too.
        std::unique_ptr<QNetworkReply> marker(
            KTNetworkGateway::sharedInstance().get(QNetworkRequest(QUrl(m_server->baseUrl().toString() + "/p-marker"))));
        QTRY_VERIFY(marker->isFinished());
        // Only the marker reached the server, so none of the three queued requests went out
        // without the token.
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY(first->events.isEmpty() && second->events.isEmpty());

        slow->releaseReads();
        QTRY_VERIFY(first->finished() && second->finished());
        QCOMPARE(client.pendingRequests(), 0);
        QVERIFY(!client.isWaitingForToken());
        // mid(1) skips the marker. The two surviving requests go out in the order they were made,
        // each carrying the token that was read late.
        const QList<HttpRequest> sent = m_server->requests().mid(1);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).path, QStringLiteral("/p1"));
        QCOMPARE(sent.at(1).path, QStringLiteral("/p2"));
        for (const HttpRequest &r : sent)
            QCOMPARE(r.header("authorization"), QByteArray("token-late"));
        QVERIFY(dropped->events.isEmpty());
        store().setBackend(std::make_unique<KTKeychainBackend>(kService));
    }

    // A path that names an address of its own is refused before anything is sent: the token
    // must reach only the REST service.
    void wholeAddressesAsPathsAreRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("another host") << "http://harborvale-test.invalid/steal";
        // %1 becomes another fake server's port and %2 the service's own base URL, so even a
        // spelt-out address of the service itself is refused.
        QTest::newRow("another port on the same host") << "http://127.0.0.1:%1/steal";
        QTest::newRow("the service itself, spelt out") << "%2/steal";
        QTest::newRow("another scheme") << "https://127.0.0.1/steal";
        QTest::newRow("upper-case scheme") << "HTTP://127.0.0.1:%1/steal";
        QTest::newRow("network-path reference") << "//127.0.0.1:%1/steal";
        QTest::newRow("empty host") << "///steal";
        QTest::newRow("a file") << "file:///etc/passwd";
    }

    void wholeAddressesAsPathsAreRefused()
    {
        QFETCH(QString, path);
        fake::HttpServer elsewhere;
        QVERIFY(elsewhere.listen());
        path = path.replace(QLatin1String("%1"), QString::number(elsewhere.port()))
                   .replace(QLatin1String("%2"), m_server->baseUrl().toString());
        setStoredToken(QStringLiteral("token-R"));
        m_server->route("*", ".*", [](const HttpRequest &) { return HttpResponse::json(R"({"code":1})"); });
        elsewhere.route("*", ".*", [](const HttpRequest &) { return HttpResponse::json(R"({"code":1})"); });
        KTNetAPIClient client(m_server->baseUrl());
        auto o = send(client, path, {}, KTNetAPIClient::MethodPOST);
        QVERIFY(o->events.isEmpty()); // the failure comes later, as a reply's would
        QTRY_VERIFY(o->finished());
        QCOMPARE(o->events, (QStringList{"fail", "done"}));
        QCOMPARE(o->status, 0);
        // Status 0 and BadURL: the refusal is reported like a transport failure, not an HTTP one.
        QCOMPARE(o->error.code, int(KTError::BadURL));
        QCOMPARE(client.pendingRequests(), 0);
        // A later request still goes out normally, and the counts show the refused one reached
        // neither server.
        auto marker = send(client, "/marker");
        QTRY_VERIFY(marker->finished());
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(elsewhere.requests().size(), 0);
    }

    void redirectsStayWithTheService_data()
    {
        QTest::addColumn<bool>("sameOrigin");
        QTest::addColumn<bool>("withToken");
        QTest::newRow("same origin: followed with the token") << true << true;
        QTest::newRow("another origin: refused") << false << true;
        // A sign-in carries no token yet, but a password.
        QTest::newRow("another origin without a token: refused") << false << false;
    }

    void redirectsStayWithTheService()
    {
        QFETCH(bool, sameOrigin);
        QFETCH(bool, withToken);
        fake::HttpServer elsewhere;
        QVERIFY(elsewhere.listen());
        if (withToken)
            setStoredToken(QStringLiteral("token-S"));
        // Both servers answer /landing, so any redirect that was followed would succeed and be
        // recorded.
        for (fake::HttpServer *server : {m_server.get(), &elsewhere})
            server->route("*", "/landing", [](const HttpRequest &) { return HttpResponse::json(R"({"code":1,"data":7})"); });
        const QByteArray target = (sameOrigin ? m_server->baseUrl() : elsewhere.baseUrl()).toString().toUtf8() + "/landing";
        m_server->route("GET", "/moved", [target](const HttpRequest &) {
            return HttpResponse::json(R"({"msg":"moved"})", 302).withHeader("Location", target);
        });
        KTNetAPIClient client(m_server->baseUrl());
        auto o = send(client, "/moved");
        QTRY_VERIFY(o->finished());
        // The other server never sees a request in any row.
        QCOMPARE(elsewhere.requests().size(), 0);
        if (sameOrigin) {
            QCOMPARE(o->events, (QStringList{"success", "done"}));
            QCOMPARE(o->data, QJsonValue(7));
            // A same-origin redirect is followed, and the token is sent again to the landing path.
            QCOMPARE(m_server->requestsTo("/landing").first().header("authorization"), QByteArray("token-S"));
        } else {
            QCOMPARE(o->events, (QStringList{"fail", "done"}));
            // A refused redirect fails with the 302 itself as its status.
            QCOMPARE(o->status, 302);
            QCOMPARE(m_server->requestsTo("/landing").size(), 0);
        }
    }

    void oversizedReplyFails()
    {
        KTNetworkGateway::sharedInstance().setReplyLimit(64 * 1024);
        // A body of about 200 KiB against a 64 KiB limit.
        const QByteArray big = QByteArray("{\"code\":1,\"data\":\"") + QByteArray(200 * 1024, 'x') + "\"}";
        m_server->route("*", "/big", [big](const HttpRequest &) { return HttpResponse::json(big); });
        m_server->route("*", "/small", [](const HttpRequest &) { return HttpResponse::json(R"({"code":1,"data":1})"); });
        KTNetAPIClient client(m_server->baseUrl());
        auto o = send(client, "/big");
        QTRY_VERIFY(o->finished());
        QCOMPARE(o->events, (QStringList{"fail", "done"}));
        QCOMPARE(o->error.code, int(KTError::DataLengthExceedsMaximum));
        // The size failure posts no unauthorized notification, and the small request after it
        // succeeds, so the client keeps working.
        QCOMPARE(m_notified, QStringList());
        auto small = send(client, "/small");
        QTRY_VERIFY(small->finished());
        QCOMPARE(small->events, (QStringList{"success", "done"}));
    }

    void removedTokenKeepsTheClientsHeader()
    {
        setStoredToken(QStringLiteral("token-D"));
        // The client takes the token when it is created, so removing it from the store afterwards
        // does not change what the client sends.
        KTNetAPIClient client(m_server->baseUrl());
        setStoredToken({});
        m_server->route("*", "/p", [](const HttpRequest &) { return HttpResponse::json(R"({"code":1})"); });
        auto o = send(client, "/p");
        QTRY_VERIFY(o->finished());
        QCOMPARE(m_server->requests().last().header("authorization"), QByteArray("token-D"));
    }

    void parameters_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body"); // expected JSON body; "" = none

        // The values cover text with reserved characters, non-ASCII text, an integer, a boolean
        // and a fraction.
        const QVariantMap mixed{{"b", "x y&z=1"}, {"a", "12"}, {"c", QString::fromUtf8("中")}, {"d", 5},
                                {"e", true}, {"f", 2.5}};
        // The query is ordered by key, percent-encodes the space, & and = as well as the UTF-8
        // bytes, and writes true as 1.
        QTest::newRow("GET query sorted and escaped")
            << int(KTNetAPIClient::MethodGET) << mixed
            << QByteArray("/p?a=12&b=x%20y%26z%3D1&c=%E4%B8%AD&d=5&e=1&f=2.5") << QByteArray();
        QTest::newRow("GET without params") << int(KTNetAPIClient::MethodGET) << QVariantMap() << QByteArray("/p")
                                            << QByteArray();
        // A list repeats its key with [], and a map writes key[sub], with the brackets
        // percent-encoded in both cases.
        QTest::newRow("GET nested values")
            << int(KTNetAPIClient::MethodGET) << QVariantMap{{"ids", QVariantList{1, 2}}, {"m", QVariantMap{{"k", "v"}}}}
            << QByteArray("/p?ids%5B%5D=1&ids%5B%5D=2&m%5Bk%5D=v") << QByteArray();
        QTest::newRow("DELETE query") << int(KTNetAPIClient::MethodDELETE) << QVariantMap{{"id", "9"}}
                                      << QByteArray("/p?id=9") << QByteArray();
        // POST and PUT send the parameters as a JSON body with their types kept: a numeric string
        // stays a string, and the large integer comes through exactly.
        QTest::newRow("POST numbers stay numbers, text stays text")
            << int(KTNetAPIClient::MethodPOST)
            << QVariantMap{{"studentId", 42}, {"lessonId", "77"}, {"big", qint64(9007199254740991LL)}, {"ok", false}}
            << QByteArray("/p") << QByteArray(R"({"big":9007199254740991,"lessonId":"77","ok":false,"studentId":42})");
        QTest::newRow("PUT body") << int(KTNetAPIClient::MethodPUT) << QVariantMap{{"nickname", QString::fromUtf8("小明")}}
                                  << QByteArray("/p") << QByteArray(R"({"nickname":"小明"})");
        // A POST without parameters still sends an empty object, while GET and DELETE send no
        // body.
        QTest::newRow("POST without params") << int(KTNetAPIClient::MethodPOST) << QVariantMap() << QByteArray("/p")
                                             << QByteArray("{}");
    }

    void parameters()
    {
        QFETCH(int, method);
        QFETCH(QVariantMap, params);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        m_server->route("*", "/p", [](const HttpRequest &) { return HttpResponse::json(R"({"code":1})"); });
        KTNetAPIClient client(m_server->baseUrl());
        auto o = send(client, "/p", params, method);
        QTRY_VERIFY(o->finished());
        QCOMPARE(o->events, (QStringList{"success", "done"}));
        const HttpRequest &r = m_server->requests().at(0);
        // Indexed by the method value, so this order follows the client's method constants.
        const QByteArray methods[] = {"GET", "POST", "PUT", "DELETE"};
        QCOMPARE(r.method, methods[method]);
        QCOMPARE(r.target, target);
        if (body.isEmpty())
            QVERIFY(r.body.isEmpty());
        else
            QCOMPARE(QJsonDocument::fromJson(r.body), QJsonDocument::fromJson(body));
    }

    void pathEscaping_data()
    {
        QTest::addColumn<QString>("basePath");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QString>("decodedPath");

        // target is the raw request line the server saw, and decodedPath is the path after the
        // server decodes it.
        QTest::newRow("plain") << "" << "/learn/api/v1/back/work/clientDetail" << QVariantMap()
                               << QByteArray("/learn/api/v1/back/work/clientDetail")
                               << "/learn/api/v1/back/work/clientDetail";
        QTest::newRow("space") << "" << "/a b/c" << QVariantMap() << QByteArray("/a%20b/c") << "/a b/c";
        QTest::newRow("non-ASCII") << "" << QString::fromUtf8("/课程/1") << QVariantMap()
                                   << QByteArray("/%E8%AF%BE%E7%A8%8B/1") << QString::fromUtf8("/课程/1");
        // A query inside the path is kept and escaped, and parameters are appended after it with
        // &.
        QTest::newRow("query kept") << "" << "/x?y=1&z=a b" << QVariantMap() << QByteArray("/x?y=1&z=a%20b") << "/x";
        QTest::newRow("query joined with params") << "" << "/x?y=1" << QVariantMap{{"a", "2"}}
                                                  << QByteArray("/x?y=1&a=2") << "/x";
        // A literal % is escaped as %25 rather than read as the start of an escape.
        QTest::newRow("percent escaped again") << "" << "/100%" << QVariantMap() << QByteArray("/100%25") << "/100%";
        // A relative path joins the base path with a single slash, whether or not the base ends in
        // one; an absolute path replaces the base path.
        QTest::newRow("relative to a base path") << "/api" << "v1/x" << QVariantMap() << QByteArray("/api/v1/x")
                                                 << "/api/v1/x";
        QTest::newRow("base path with slash") << "/api/" << "v1/x" << QVariantMap() << QByteArray("/api/v1/x")
                                              << "/api/v1/x";
        QTest::newRow("absolute path leaves the base path") << "/api" << "/v1/x" << QVariantMap()
                                                            << QByteArray("/v1/x") << "/v1/x";
    }

    void pathEscaping()
    {
        QFETCH(QString, basePath);
        QFETCH(QString, path);
        QFETCH(QVariantMap, params);
        QFETCH(QByteArray, target);
        QFETCH(QString, decodedPath);
        m_server->route("*", ".*", [](const HttpRequest &) { return HttpResponse::json(R"({"code":1})"); });
        KTNetAPIClient client(QUrl(m_server->baseUrl().toString() + basePath));
        auto o = send(client, path, params);
        QTRY_VERIFY(o->finished());
        QCOMPARE(m_server->requests().at(0).target, target);
        QCOMPARE(m_server->requests().at(0).path, decodedPath);
    }

    void nothingSentForEmptyPathOrUnknownMethod()
    {
        m_server->route("*", ".*", [](const HttpRequest &) { return HttpResponse::json(R"({"code":1})"); });
        KTNetAPIClient client(m_server->baseUrl());
        // An empty path, method 7 and method -1 are rejected on the spot: nothing is counted as
        // pending and, unlike the BadURL refusal, no callback ever runs.
        auto empty = send(client, QString());
        auto seven = send(client, "/seven", {}, 7);
        auto negative = send(client, "/neg", {}, -1);
        QCOMPARE(client.pendingRequests(), 0);
        auto marker = send(client, "/marker");
        QTRY_VERIFY(marker->finished());
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->requests().at(0).path, QStringLiteral("/marker"));
        QVERIFY(empty->events.isEmpty() && seven->events.isEmpty() && negative->events.isEmpty());
    }

    void emptyCallbacksAreSkipped()
    {
        m_server->route("*", "/a", [](const HttpRequest &) { return HttpResponse::json(R"({"code":1})"); });
        m_server->route("*", "/b", [](const HttpRequest &) { return HttpResponse::json("", 401); });
        KTNetAPIClient client(m_server->baseUrl());
        // Empty callbacks are allowed in every slot, for a success and for a 401 alike.
        client.GET("/a", {}, {}, {}, {});
        client.POST("/b", {}, {}, {}, {});
        int done = 0;
        client.PUT("/a", {}, {}, {}, [&done] { ++done; });
        QTRY_COMPARE(client.pendingRequests(), 0);
        // The PUT's completion still runs exactly once.
        QCOMPARE(done, 1);
    }

    void contextGoneBeforeReply()
    {
        m_server->route("*", "/slow", [](const HttpRequest &) {
            HttpResponse r = HttpResponse::json(R"({"code":1,"data":1})");
            // Held at the server until released, so the context can be deleted while the request
            // is out.
            r.held = true;
            return r;
        });
        m_server->route("*", "/expired", [](const HttpRequest &) { return HttpResponse::json(R"({"msg":"x"})", 401); });
        KTNetAPIClient client(m_server->baseUrl());
        auto *context = new QObject;
        auto o = send(client, "/slow", {}, KTNetAPIClient::MethodGET, context);
        QTRY_COMPARE(m_server->requests().size(), 1);
        delete context;
        m_server->releaseHeld(QStringLiteral("/slow"));
        QTRY_COMPARE(client.pendingRequests(), 0);
        // The reply arrives and the request completes, but no callback runs for the deleted
        // context.
        QVERIFY(o->events.isEmpty());

        // A context destroyed by the failure callback gets no completion, but the sign-out
        // still happens for a 401 whoever asked.
        auto *screen = new QObject;
        QStringList seen;
        client.GET(
            "/expired", {}, [&](const QJsonValue &) { seen << "success"; },
            [&](int, const QString &, const KTError &) {
                seen << "fail";
                delete screen;
            },
            [&] { seen << "done"; }, screen);
        QTRY_COMPARE(client.pendingRequests(), 0);
        // Only fail ran: once that callback deleted the context, the done callback was skipped.
        QCOMPARE(seen, QStringList{"fail"});
        QCOMPARE(m_notified, QStringList{"notify"});
    }

    void manager()
    {
        KTNetAPIClientManager &manager = KTNetAPIClientManager::sharedInstance();
        // No default client exists until one is set.
        QVERIFY(!manager.defaultClient());
        m_server->route("*", "/slow", [](const HttpRequest &) {
            HttpResponse r = HttpResponse::json(R"({"code":1,"data":"old"})");
            // 150 ms of delay keeps the request running while the default client is replaced.
            r.delayMs = 150;
            return r;
        });
        manager.setDefaultClientWithBaseURL(m_server->baseUrl());
        // A QPointer turns null when the old client is deleted, which the last check waits for.
        QPointer<KTNetAPIClient> first = manager.defaultClient();
        QVERIFY(first);
        QCOMPARE(first->baseURL(), m_server->baseUrl());
        auto o = send(*first, "/slow");

        // Replaced while its request runs: the request still calls back, then the old client goes.
        const QUrl other(m_server->baseUrl().toString() + QStringLiteral("/v2"));
        manager.setDefaultClientWithBaseURL(other);
        QVERIFY(manager.defaultClient() != first.data());
        QCOMPARE(manager.defaultClient()->baseURL(), other);
        QTRY_VERIFY(o->finished());
        QCOMPARE(o->data, QJsonValue("old"));
        QTRY_VERIFY(first.isNull());
    }
};

HV_TEST_MAIN(TestNetAPIClient)
#include "tst_netapiclient.moc"
