/*
 * Exercises the shared request gateway against local fake HTTP servers. It checks which redirects
 * the gateway follows and whether an Authorization header may cross to another origin. It checks
 * how the gateway bounds a reply's size, whether the length is announced or streamed, which
 * requests may read or fill the disk cache, and how a reply is torn down along with an owner
 * object. init gives each test two fresh servers on separate ports, so they are separate origins.
 * cleanup restores the reply limit, because the gateway is one shared instance whose settings
 * outlive a single test.
 */
#include "HttpServer.h"
#include "HvTest.h"
#include "platform/KTNetworkGateway.h"

#include <QAbstractNetworkCache>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

using fake::HttpRequest;
using fake::HttpResponse;

namespace {

// A server that sends a body of unknown length (no Content-Length, ends by closing), which the
// demo school's server never does.
class StreamingServer : public QObject {
public:
    // Each connection is served the same way: once the request's headers have ended, it writes a
    // status line and headers with no Content-Length, then m_bytes bytes of 'x', and closes, so
    // the client learns where the body ends only from the close.
    explicit StreamingServer(qsizetype bytes) : m_bytes(bytes)
    {
        // Listens on a free local port; url() reads back the port chosen here.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // A chunk without the blank line that ends the headers gets no answer yet.
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n");
                socket->write(QByteArray(m_bytes, 'x'));
                // The close is what ends the body, since no length was sent.
                socket->disconnectFromHost();
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/stream").arg(m_server.serverPort())); }

private:
    QTcpServer m_server;
    qsizetype m_bytes;
};

} // namespace

class TestNetworkGateway : public QObject {
    Q_OBJECT
    std::unique_ptr<fake::HttpServer> m_server;
    std::unique_ptr<fake::HttpServer> m_elsewhere; // another origin: another port
    KTNetworkGateway &gateway() { return KTNetworkGateway::sharedInstance(); }

    // Waits at most five seconds for the reply to finish, then returns the same pointer whether or
    // not it did, so callers check isFinished themselves.
    QNetworkReply *finished(QNetworkReply *reply)
    {
        if (!reply->isFinished())
            QSignalSpy(reply, &QNetworkReply::finished).wait(5000);
        return reply;
    }

private slots:
    void init()
    {
        m_server = std::make_unique<fake::HttpServer>();
        m_elsewhere = std::make_unique<fake::HttpServer>();
        QVERIFY(m_server->listen() && m_elsewhere->listen());
        // Both servers answer /target, so which server logged the request shows where a redirect
        // ended up.
        for (fake::HttpServer *server : {m_server.get(), m_elsewhere.get()})
            server->route("*", "/target", [](const HttpRequest &) { return HttpResponse::json(R"({"code":1})"); });
        const QByteArray same = m_server->baseUrl().toString().toUtf8() + "/target";
        const QByteArray other = m_elsewhere->baseUrl().toString().toUtf8() + "/target";
        // /to-same answers 302 to this server's own /target; /to-other points at the other server,
        // a different port and so a different origin.
        m_server->route("GET", "/to-same", [same](const HttpRequest &) {
            return HttpResponse::json("", 302).withHeader("Location", same);
        });
        m_server->route("GET", "/to-other", [other](const HttpRequest &) {
            return HttpResponse::json("", 302).withHeader("Location", other);
        });
    }

    void cleanup()
    {
        // Putting the default back keeps replySizeBound's 100 KiB bound from leaking into later
        // tests on the shared gateway.
        gateway().setReplyLimit(KTNetworkGateway::defaultReplyLimit);
        m_server.reset();
        m_elsewhere.reset();
    }

    // The token must never reach another host, whoever sends the redirect.
    void redirects_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<bool>("followed");
        QTest::addColumn<bool>("reachedElsewhere");
        // Only a request carrying a token is kept from crossing origins: it ends with
        // InsecureRedirectError and the other server sees nothing, while the same redirect without
        // a token is followed.
        QTest::newRow("same origin, with a token") << "/to-same" << true << true << false;
        QTest::newRow("other origin, with a token") << "/to-other" << true << false << false;
        QTest::newRow("same origin, without a token") << "/to-same" << false << true << false;
        QTest::newRow("other origin, without a token") << "/to-other" << false << true << true;
    }

    void redirects()
    {
        QFETCH(QString, path);
        QFETCH(bool, withToken);
        QFETCH(bool, followed);
        QFETCH(bool, reachedElsewhere);
        QNetworkRequest request(QUrl(m_server->baseUrl().toString() + path));
        if (withToken)
            request.setRawHeader("Authorization", "secret-token");
        std::unique_ptr<QNetworkReply> reply(finished(gateway().get(request)));
        QVERIFY(reply->isFinished());
        QCOMPARE(reply->error() == QNetworkReply::NoError, followed);
        if (!followed)
            QCOMPARE(reply->error(), QNetworkReply::InsecureRedirectError);
        // The other server logs a request only when a tokenless redirect crossed to it.
        QCOMPARE(m_elsewhere->requests().size(), reachedElsewhere ? 1 : 0);
        const QList<HttpRequest> atTarget = m_server->requestsTo("/target");
        // A followed same-origin redirect reaches this server's /target exactly once; a blocked or
        // cross-origin one never does.
        QCOMPARE(atTarget.size(), followed && !reachedElsewhere ? 1 : 0);
        // Following within the origin keeps the Authorization header on the second request.
        if (withToken && followed)
            QCOMPARE(atTarget.first().header("authorization"), QByteArray("secret-token"));
    }

    void replySizeBound_data()
    {
        QTest::addColumn<QString>("source"); // "length": Content-Length known; "stream": not
        QTest::addColumn<int>("bytes");
        QTest::addColumn<qint64>("limit"); // 0: the gateway's own
        QTest::addColumn<bool>("tooLarge");
        // With the bound set to 100 KiB (102400 bytes) below, 60000 bytes pass and 300000 fail
        // whether announced or streamed; a per-request bound of 1000 fails 60000, and
        // unlimitedReply lets 300000 streamed bytes through.
        QTest::newRow("under the gateway's bound") << "length" << 60000 << qint64(0) << false;
        QTest::newRow("announced past the bound") << "length" << 300000 << qint64(0) << true;
        QTest::newRow("streamed past the bound") << "stream" << 300000 << qint64(0) << true;
        QTest::newRow("a bound of its own") << "length" << 60000 << qint64(1000) << true;
        QTest::newRow("unbounded download") << "stream" << 300000 << KTNetworkGateway::unlimitedReply << false;
    }

    void replySizeBound()
    {
        QFETCH(QString, source);
        QFETCH(int, bytes);
        QFETCH(qint64, limit);
        QFETCH(bool, tooLarge);
        gateway().setReplyLimit(100 * 1024);
        // Built for every row, though only the stream rows fetch from it.
        StreamingServer streaming(bytes);
        m_server->route("GET", "/big", [bytes](const HttpRequest &) {
            return HttpResponse::bytes(QByteArray(bytes, 'x'), "application/octet-stream");
        });
        const QUrl url = source == QLatin1String("stream") ? streaming.url()
                                                          : QUrl(m_server->baseUrl().toString() + "/big");
        // Read once finished, as the bounded callers do.
        QNetworkReply *raw = limit == 0 ? gateway().get(QNetworkRequest(url))
                                        : gateway().get(QNetworkRequest(url), limit);
        // Owning the reply here deletes it when the test ends, even after a failed check.
        std::unique_ptr<QNetworkReply> reply(raw);
        finished(raw);
        QVERIFY(reply->isFinished());
        // A reply that is too large also counts as not succeeded, whichever way its body arrived.
        QCOMPARE(KTNetworkGateway::replyTooLarge(raw), tooLarge);
        QCOMPARE(KTNetworkGateway::succeeded(raw), !tooLarge);
        // Only an announced length can be refused before the body arrives, which shows as a
        // cancel; a streamed reply is judged while it is read, so its error code is left
        // unchecked.
        if (tooLarge && source == QLatin1String("length"))
            QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError); // before any of the body
        if (!tooLarge)
            QCOMPARE(reply->readAll().size(), bytes);
    }

    // Only a request that asks for the disk cache reads or fills it: REST replies (tokens,
    // personal data) never land on disk.
    void diskCacheOnlyWhenAsked()
    {
        // Turns on the shared gateway's disk cache in a test folder under the XDG cache home,
        // bounded at 10 MiB.
        gateway().enableDiskCache(qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/gateway-test"),
                                  10 * 1024 * 1024);
        QAbstractNetworkCache *cache = gateway().manager()->cache();
        QVERIFY(cache);
        // The pattern covers both paths below, and max-age makes each reply one that a cache would
        // keep.
        m_server->route("GET", "/cacheable.*", [](const HttpRequest &) {
            return HttpResponse::json(R"({"code":1})").withHeader("Cache-Control", "max-age=3600");
        });
        const QUrl plain(m_server->baseUrl().toString() + "/cacheable-plain");
        const QUrl asked(m_server->baseUrl().toString() + "/cacheable-asked");
        delete finished(gateway().get(QNetworkRequest(plain)));
        QNetworkRequest cached(asked);
        // PreferCache is the request's ask for the disk cache; the plain request sets nothing.
        cached.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        delete finished(gateway().get(cached));
        QVERIFY(!cache->metaData(plain).isValid());
        QVERIFY(cache->metaData(asked).isValid());
        // A second plain request goes to the server again.
        delete finished(gateway().get(QNetworkRequest(plain)));
        // Two hits on the plain path show that the second request was not answered from any cache.
        QCOMPARE(m_server->requestsTo("/cacheable-plain").size(), 2);
    }

    void replyEndsWithItsOwner()
    {
        m_server->route("GET", "/slow", [](const HttpRequest &) {
            HttpResponse r = HttpResponse::json(R"({"code":1})");
            r.held = true; // never let go: the owner goes first
            return r;
        });
        // abortWith ties the reply's lifetime to this plain object.
        auto *owner = new QObject;
        QPointer<QNetworkReply> reply = gateway().get(QNetworkRequest(QUrl(m_server->baseUrl().toString() + "/slow")));
        bool finishedSignal = false;
        connect(reply, &QNetworkReply::finished, owner, [&finishedSignal] { finishedSignal = true; });
        KTNetworkGateway::abortWith(reply, owner);
        // Waiting until the server holds the request makes sure the reply is in flight when its
        // owner goes.
        QTRY_COMPARE(m_server->requests().size(), 1);
        delete owner;
        // Deleting the owner deletes the reply too, which the QPointer shows by turning null.
        QTRY_VERIFY(reply.isNull());
        // The reply ended without its finished signal reaching the owner's handler.
        QVERIFY(!finishedSignal);
    }
};

HV_TEST_MAIN(TestNetworkGateway)
#include "tst_networkgateway.moc"
