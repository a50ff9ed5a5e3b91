/*
 * Tests the fake HTTP server by writing raw request bytes to it over a TCP socket and checking the
 * bytes that come back against the server's counters. init starts a fresh server for each test and
 * registers four routes: a reply delayed by 150 ms, an immediate reply, an echo of the request
 * body, and a request the server hangs up on. It then connects the socket, whose readyRead slot
 * appends everything received to got. cleanup deletes the socket and the server, so each test
 * starts with an empty buffer and an empty request log. QTRY_ macros spin the event loop while a
 * test waits.
 */
#include "HttpServer.h"
#include "HvTest.h"

#include <QElapsedTimer>
#include <QTcpSocket>

using namespace fake;

// The demo school's HTTP core, spoken to over a raw socket where the framing matters.
class TestHttpServer : public QObject {
    Q_OBJECT

private:
    HttpServer *server = nullptr;
    QTcpSocket *socket = nullptr;
    // Every byte the server has sent on the connection, in arrival order, until a test clears it.
    QByteArray got;

    void open()
    {
        socket = new QTcpSocket(this);
        // Collecting in a slot means bytes arrive only while an event loop runs, which is what the
        // QTRY_ macros provide.
        connect(socket, &QTcpSocket::readyRead, this, [this] { got += socket->readAll(); });
        socket->connectToHost(QHostAddress::LocalHost, server->port());
        QVERIFY(socket->waitForConnected(3000));
    }

private slots:
    void init()
    {
        got.clear();
        server = new HttpServer;
        QVERIFY(server->listen());
        server->route("GET", "/slow", [](const HttpRequest &) {
            HttpResponse r = HttpResponse::bytes("slow", "text/plain");
            // The delay lets /slow's answer be ready after a /fast sent behind it, so answer order
            // can be tested.
            r.delayMs = 150;
            return r;
        });
        server->route("GET", "/fast", [](const HttpRequest &) { return HttpResponse::bytes("fast", "text/plain"); });
        server->route("POST", "/echo", [](const HttpRequest &r) { return HttpResponse::bytes(r.body, "text/plain"); });
        server->route("GET", "/hang", [](const HttpRequest &) {
            HttpResponse r;
            r.hangUp = true;
            return r;
        });
        open();
    }
    void cleanup()
    {
        delete socket;
        delete server;
    }

    void answersLeaveInRequestOrderOnOneConnection()
    {
        // Two pipelined requests go out in one write; /fast could be answered first, yet its bytes
        // must follow /slow's.
        socket->write("GET /slow HTTP/1.1\r\nHost: x\r\n\r\nGET /fast HTTP/1.1\r\nHost: x\r\n\r\n");
        QTRY_VERIFY(got.contains("slow") && got.contains("fast"));
        QVERIFY(got.indexOf("slow") < got.indexOf("fast"));
        QCOMPARE(got.count("HTTP/1.1 200 OK"), 2);
        // Neither request asked to close, so the connection must still be open.
        QCOMPARE(socket->state(), QAbstractSocket::ConnectedState); // kept alive
        QCOMPARE(server->requests().size(), 2);
    }

    void responseHookReshapesAndDelaysRealReplies()
    {
        server->setResponseHook([](const HttpRequest &req, HttpResponse &resp) {
            if (req.path == QLatin1String("/fast")) {
                resp.body = "hooked";
                resp.delayMs = 150;
            }
        });
        // Received, and held back for the whole delay: measured, so the test's own pace does not count.
        QElapsedTimer sinceReceived;
        // Stays -1 if served never fires, which then fails the check below.
        qint64 heldBackMs = -1;
        // The connections hang off this local object and are dropped when it is destroyed, so the
        // lambdas that capture locals by reference cannot run afterwards.
        QObject context;
        connect(server, &HttpServer::requestReceived, &context, [&] { sinceReceived.start(); });
        connect(server, &HttpServer::served, &context, [&] { heldBackMs = sinceReceived.elapsed(); });
        socket->write("GET /fast HTTP/1.1\r\nHost: x\r\n\r\n");
        socket->flush();
        QTRY_COMPARE(server->requests().size(), 1);
        QTRY_VERIFY(got.endsWith("hooked"));
        QCOMPARE(server->servedCount(), 1);
        // A coarse timer may fire up to 5 % early.
        QVERIFY2(heldBackMs >= 150 * 95 / 100, qPrintable(QString::number(heldBackMs)));
        // "hooked" is 6 bytes, so the length header reflects the body after the hook changed it.
        QVERIFY(got.contains("Content-Length: 6\r\n"));

        got.clear();
        // An empty hook removes the reshaping, and /fast answers normally again.
        server->setResponseHook({});
        socket->write("GET /fast HTTP/1.1\r\nHost: x\r\n\r\n");
        QTRY_VERIFY(got.endsWith("fast"));
    }

    // A refused request is answered without its route: nothing it asks for is done, also when
    // it was held first; the requests `when` passes over, and all once accepted, are handled.
    void refusedRequestsAreNotHandled()
    {
        int handled = 0;
        server->route("POST", "/store", [&handled](const HttpRequest &) {
            ++handled;
            return HttpResponse::bytes("stored", "text/plain");
        });
        server->refuseRequestsTo(QStringLiteral("/st.*"), HttpResponse::bytes("refused", "text/plain"),
                                 [](const HttpRequest &r) { return r.body != "keep"; });
        // got is cleared first, so endsWith sees only this request's reply.
        const auto post = [this](const QByteArray &body, const QByteArray &reply) {
            got.clear();
            socket->write("POST /store HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(body.size())
                          + "\r\n\r\n" + body);
            QTRY_VERIFY2(got.endsWith(reply), got.constData());
        };
        post("drop", "refused");
        QCOMPARE(handled, 0);
        post("keep", "stored");
        QCOMPARE(handled, 1);
        // The held "drop" request must still be refused when released, leaving handled at 1.
        server->holdRequestsTo(QStringLiteral("/store"));
        socket->write("POST /store HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\ndrop");
        QTRY_COMPARE(server->heldCount(), 1);
        got.clear();
        server->releaseHeld();
        QTRY_VERIFY(got.endsWith("refused"));
        QCOMPARE(handled, 1);
        // Accepting the same pattern lifts the refusal, so "drop" is now stored.
        server->acceptRequestsTo(QStringLiteral("/st.*"));
        post("drop", "stored");
        QCOMPARE(handled, 2);
    }

    void chunkedBodyIsJoined()
    {
        // The first chunk has size 3 and carries "abc"; the terminating zero-size chunk has not
        // been sent yet.
        const QByteArray start = "POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n";
        socket->write(start);
        socket->flush();
        // The server has read the first chunk and waits for the rest.
        QTRY_COMPARE(server->bytesRead(), qint64(start.size()));
        QVERIFY(server->requests().isEmpty());
        QCOMPARE(server->servedCount(), 0);
        // Size A is hex for 10 and comes with a chunk extension, then a zero chunk and a trailer;
        // 3 + 10 gives the 13-byte joined body.
        socket->write("A;ext=1\r\n0123456789\r\n0\r\nX-Trailer: y\r\n\r\n");
        QTRY_VERIFY(got.endsWith("abc0123456789"));
        QVERIFY(got.contains("Content-Length: 13\r\n"));
        QCOMPARE(server->requests().first().body, QByteArray("abc0123456789"));
    }

    void closeAndHangUp_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("answerStart"); // empty: closed without an answer
        QTest::newRow("client asks to close") << QByteArray("GET /fast HTTP/1.1\r\nConnection: close\r\n\r\n")
                                              << QByteArray("HTTP/1.1 200 OK");
        QTest::newRow("HTTP/1.0") << QByteArray("GET /fast HTTP/1.0\r\n\r\n") << QByteArray("HTTP/1.1 200 OK");
        QTest::newRow("hang-up") << QByteArray("GET /hang HTTP/1.1\r\n\r\n") << QByteArray();
        QTest::newRow("malformed") << QByteArray("NONSENSE\r\n\r\n") << QByteArray("HTTP/1.1 400 Bad Request");
        // A negative length must be rejected as a bad request, not read as a body.
        QTest::newRow("bad length") << QByteArray("POST /echo HTTP/1.1\r\nContent-Length: -4\r\n\r\n")
                                    << QByteArray("HTTP/1.1 400 Bad Request");
    }
    void closeAndHangUp()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, answerStart);
        socket->write(request);
        // In every row the server ends the connection, whether it answers first or not.
        QTRY_COMPARE(socket->state(), QAbstractSocket::UnconnectedState);
        got += socket->readAll();
        QVERIFY2(got.startsWith(answerStart), got.constData());
        // startsWith on an empty answerStart always passes, so this is what checks that nothing
        // arrived.
        if (answerStart.isEmpty())
            QVERIFY(got.isEmpty());
        // A hang-up is the request's answer too.
        QCOMPARE(server->servedCount(), 1);
        QVERIFY(server->allServed());
    }

    // What tests wait for before checking that a reply changed nothing: every request has
    // been answered, hung up on, or dropped with a connection the client closed first.
    void servedCountsEveryRequestOnce()
    {
        socket->write("GET /slow HTTP/1.1\r\n\r\nGET /fast HTTP/1.1\r\n\r\n");
        QTRY_COMPARE(server->requests().size(), 2);
        // The fast answer waits behind the slow one.
        QCOMPARE(server->servedCount(), 0);
        QVERIFY(!server->allServed());
        QTRY_VERIFY(server->allServed());
        QCOMPARE(server->servedCountTo("/slow"), 1);
        QCOMPARE(server->servedCountTo("/fast"), 1);

        // The second batch adds three requests to the two already logged, making 5.
        socket->write("GET /slow HTTP/1.1\r\n\r\nGET /hang HTTP/1.1\r\n\r\nGET /fast HTTP/1.1\r\n\r\n");
        QTRY_COMPARE(server->requests().size(), 5);
        // The client closes while /slow is still delayed; the requests left on the connection must
        // still count as served.
        socket->abort();
        QTRY_VERIFY(server->allServed());
        QCOMPARE(server->servedCount(), 5);
        QCOMPARE(server->servedCountTo("/slow"), 2);

        server->clearRequests();
        // Clearing the request log also resets the served count.
        QCOMPARE(server->servedCount(), 0);
    }

    void headAndOverrides()
    {
        // Registered in front of the existing /fast route, so this handler answers instead.
        server->routeFirst("GET", "/fast", [](const HttpRequest &) { return HttpResponse::bytes("override", "text/plain"); });
        socket->write("HEAD /fast HTTP/1.1\r\n\r\nGET /fast HTTP/1.1\r\n\r\nGET /none HTTP/1.1\r\n\r\n");
        // The /none reply is last and has a JSON body ending in "}", so both earlier answers are
        // already complete.
        QTRY_VERIFY(got.contains("404 Not Found") && got.endsWith("}"));
        // HEAD names the length of the body it leaves out.
        QVERIFY(got.startsWith("HTTP/1.1 200 OK"));
        // "override" is 8 bytes: HEAD and GET both report that length, but only GET carries the
        // body, so the word appears once.
        QCOMPARE(got.count("Content-Length: 8"), 2);
        QCOMPARE(got.count("override"), 1);
        QVERIFY(got.contains(R"("code":404)"));
    }
};

HV_TEST_MAIN(TestHttpServer)
#include "tst_httpserver.moc"
