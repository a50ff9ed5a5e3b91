/*
 * Drives KTNetAPIClient's homework and image uploads against a local fake HTTP server and inspects
 * the multipart body it receives. The server is recreated for each test, uploadBaseUrl is pointed
 * at it with a trailing slash, and the default upload route answers with one stored address per
 * file part. UploadOutcome, shared by the success and fail blocks through a shared_ptr, records
 * which callbacks ran and what they received, so a test can poll finished() and also tell from the
 * pointer's use count when the client has let go of its callbacks. Cases cover part names, order
 * and contents, failures while reading or fetching inputs, failing replies, and a context object
 * deleted before the reply.
 */
#include "HttpServer.h"
#include "HvTest.h"
#include "Multipart.h"
#include "platform/KTCredentialStore.h"
#include "platform/KTMemoryCredentialBackend.h"
#include "platform/KTNetworkGateway.h"
#include "platform/KTNotificationCenter.h"
#include "platform/KTReachability.h"
#include "platform/KTSettings.h"
#include "shell/KTNetAPIClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <memory>

using fake::HttpRequest;
using fake::HttpResponse;
using hvtest::MultipartPart;

namespace {

// What one upload's callbacks reported, in the order they ran.
struct UploadOutcome {
    QStringList events;
    QJsonValue reply;
    int status = -1;
    QString message;
    // Left unchanged unless the fail block runs.
    KTError error{12345, {}};
    // Finished once either result block has run; the completion block's "done" does not count.
    bool finished() const { return events.contains("success") || events.contains("fail"); }
};

// Each block captures the shared outcome by value, keeping it alive as long as the client holds
// the block; contextGoneBeforeReply relies on this for its use-count check.
KTSuccessBlock onSuccess(const std::shared_ptr<UploadOutcome> &o)
{
    return [o](const QJsonValue &v) {
        o->events << "success";
        o->reply = v;
    };
}

KTFailBlock onFail(const std::shared_ptr<UploadOutcome> &o)
{
    return [o](int status, const QString &message, const KTError &error) {
        o->events << "fail";
        o->status = status;
        o->message = message;
        o->error = error;
    };
}

// The upload server's answer: one stored address per file part, in the order of the parts.
HttpResponse storeParts(const HttpRequest &r)
{
    QJsonArray result;
    // Form fields have no file name and get no entry, so the result indices follow the file parts
    // only.
    const QList<MultipartPart> parts = hvtest::parseMultipart(r.header("content-type"), r.body);
    for (const MultipartPart &p : parts)
        if (!p.fileName.isEmpty())
            result.append(QJsonObject{{"CloudUrl", "http://cdn.example/" + QString::fromUtf8(p.fileName)}});
    return HttpResponse::json(QJsonDocument(QJsonObject{{"code", 200}, {"result", result}}).toJson());
}

} // namespace

class TestUpload : public QObject {
    Q_OBJECT
    std::unique_ptr<fake::HttpServer> m_server;
    // Files written by the tests live here and go with the test object.
    QTemporaryDir m_dir;

    // Returns an empty path if the file cannot be created.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(content);
        return path;
    }

    // Parses the body of the index-th request to the upload path, or returns no parts if there
    // were not that many requests.
    QList<MultipartPart> uploadedParts(int index = 0) const
    {
        const QList<HttpRequest> uploads = m_server->requestsTo("/api/v1/upload");
        if (index >= uploads.size())
            return {};
        return hvtest::parseMultipart(uploads.at(index).header("content-type"), uploads.at(index).body);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Forces reachability on for every test in this class.
        KTReachability::sharedInstance().setOverride(true);
        // A signed-in user's token must not travel to the upload server.
        KTCredentialStore::sharedInstance().setBackend(std::make_unique<KTMemoryCredentialBackend>());
        KTCredentialStore::sharedInstance().setToken(QStringLiteral("secret-token"));
        // Small enough that a test need not send tens of MiB.
        KTNetworkGateway::sharedInstance().setReplyLimit(64 * 1024);
    }

    void init()
    {
        m_server = std::make_unique<fake::HttpServer>();
        QVERIFY(m_server->listen());
        // A trailing '/' in the settings must not double the separator.
        KTSettings::sharedInstance().uploadBaseUrl = QUrl(m_server->baseUrl().toString() + '/');
        // The default upload answer; failures and contextGoneBeforeReply register their own
        // answers with routeFirst.
        m_server->route("POST", "/api/v1/upload", storeParts);
        // 5 s for the normal tests; failures lowers it to 400 ms so its 3 s slow reply runs past
        // it.
        KTNetAPIClient::setUploadTimeoutForTesting(5000);
    }

    void cleanup() { m_server.reset(); }

    void homeworkUpload()
    {
        const QString audio0 = writeFile("r0.wav", "AUDIO-0");
        const QString audio1 = writeFile("r1.wav", "AUDIO-1");
        const QString image0 = writeFile("p0.png", "IMAGE-0");
        const QString doc = writeFile("notes.pdf", "PDF-DATA");
        m_server->route("GET", "/files/remote.txt",
                        [](const HttpRequest &) { return HttpResponse::json("REMOTE", 200); });
        auto o = std::make_shared<UploadOutcome>();
        int done = 0;
        KTNetAPIClient::uploadHomeworkWithParams(
            {}, {image0}, {audio0, QStringLiteral("file://") + audio1},
            {{QStringLiteral("file://") + doc, QString::fromUtf8("讲义.pdf")},
             {m_server->baseUrl().toString() + "/files/remote.txt", "remote.txt"}},
            onSuccess(o), onFail(o), [&done, o] {
                ++done;
                o->events << "done";
            });
        // The completion ran while the body was built, before anything went out.
        QCOMPARE(done, 1);
        QVERIFY(m_server->requests().isEmpty());

        QTRY_VERIFY(o->finished());
        // The order shows the completion ran first and success came later, from the reply.
        QCOMPARE(o->events, (QStringList{"done", "success"}));
        QCOMPARE(done, 1);

        const QList<HttpRequest> uploads = m_server->requestsTo("/api/v1/upload");
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(uploads.at(0).target, QByteArray("/api/v1/upload"));
        // None of these headers may be sent, so the token set in initTestCase stays away from the
        // upload server.
        for (const char *header : {"authorization", "x-platform", "referer", "accept"})
            QVERIFY2(!uploads.at(0).headers.contains(header), header);

        const QList<MultipartPart> parts = uploadedParts();
        QCOMPARE(parts.size(), 5);
        const QList<QByteArray> names{"homeworkAudio0.mp3", "homeworkAudio1.mp3", "homeworkImage0.png",
                                      QString::fromUtf8("讲义.pdf").toUtf8(), "remote.txt"};
        const QList<QByteArray> bodies{"AUDIO-0", "AUDIO-1", "IMAGE-0", "PDF-DATA", "REMOTE"};
        for (int i = 0; i < parts.size(); ++i) {
            QCOMPARE(parts[i].name, QByteArray("upload"));
            QCOMPARE(parts[i].header("content-type"), QByteArray("application/octet-stream"));
            QCOMPARE(parts[i].fileName, names[i]);
            QCOMPARE(parts[i].body, bodies[i]);
        }
        // The whole reply, not an envelope's "data".
        const QJsonArray result = o->reply.toObject().value("result").toArray();
        QCOMPARE(result.size(), 5);
        // Index 3 is the attachment with the non-ASCII name; the fake server echoes the file name
        // back, so this also checks it was sent as UTF-8.
        QCOMPARE(result.at(3).toObject().value("CloudUrl").toString(),
                 "http://cdn.example/" + QString::fromUtf8("讲义.pdf"));
    }

    // A file that cannot be read or an attachment that cannot be fetched fails the whole
    // upload, and nothing reaches the upload server: an empty part would lose the work silently.
    void unreadableOrUnfetchableFailsTheUpload_data()
    {
        QTest::addColumn<QString>("image");  // "" none
        QTest::addColumn<QString>("attach"); // "" none
        QTest::addColumn<int>("errorCode");
        QTest::addColumn<int>("fetches");    // attachment requests that reached the server
        QTest::newRow("missing picture") << "nope.png" << "" << int(KTError::FileDoesNotExist) << 0;
        QTest::newRow("picture that is a folder") << "folder" << "" << int(KTError::NoPermissionsToReadFile) << 0;
        QTest::newRow("missing local attachment") << "" << "file://gone.doc" << int(KTError::FileDoesNotExist) << 0;
        QTest::newRow("attachment 404") << "" << "/files/missing" << int(KTError::BadServerResponse) << 1;
        QTest::newRow("attachment past the size bound") << "" << "/files/huge" << int(KTError::DataLengthExceedsMaximum)
                                                        << 1;
        QTest::newRow("attachment host unreachable") << "" << "closed" << int(KTError::CannotConnectToHost) << 0;
    }

    // Each row adds one bad input next to a good image and a good attachment; the upload must fail
    // with status 0, the fixed failure message and the row's error code, and the upload path must
    // see no request. fetches is 1 only where the bad attachment was actually requested from the
    // server.
    void unreadableOrUnfetchableFailsTheUpload()
    {
        QFETCH(QString, image);
        QFETCH(QString, attach);
        QFETCH(int, errorCode);
        QFETCH(int, fetches);
        // Made for the "folder" row, where an image path names a directory.
        QVERIFY(QDir(m_dir.path()).mkpath("folder"));
        const QString good = writeFile("good.png", "GOOD");
        m_server->route("GET", "/files/missing", [](const HttpRequest &) { return HttpResponse::json("", 404); });
        // 200 KiB, beyond the 64 KiB reply limit set in initTestCase.
        m_server->route("GET", "/files/huge", [](const HttpRequest &) {
            return HttpResponse::bytes(QByteArray(200 * 1024, 'x'), "application/octet-stream");
        });
        m_server->route("GET", "/files/fine", [](const HttpRequest &) { return HttpResponse::json("FINE"); });
        QStringList images{good};
        if (!image.isEmpty())
            images << m_dir.filePath(image);
        QList<KTUploadAttachment> attaches{{m_server->baseUrl().toString() + "/files/fine", "fine.txt"}};
        // Takes a port that was listening while it was read; its server is destroyed at the end of
        // this block, leaving nothing there when the client connects.
        if (attach == QLatin1String("closed")) {
            QTcpServer s;
            s.listen(QHostAddress::LocalHost);
            attaches.append({QStringLiteral("http://127.0.0.1:%1/x").arg(s.serverPort()), "x.bin"});
        } else if (attach.startsWith(QLatin1String("file://"))) {
            attaches.append({QStringLiteral("file://") + m_dir.filePath(attach.mid(7)), "gone.doc"});
        } else if (!attach.isEmpty()) {
            attaches.append({m_server->baseUrl().toString() + attach, "attachment.bin"});
        }
        auto o = std::make_shared<UploadOutcome>();
        int done = 0;
        KTNetAPIClient::uploadHomeworkWithParams({}, images, {}, attaches, onSuccess(o), onFail(o), [&done] { ++done; });
        QCOMPARE(done, 1);
        QVERIFY(o->events.isEmpty()); // later, as a reply's failure would come
        QTRY_VERIFY(o->finished());
        QCOMPARE(o->events, QStringList{"fail"});
        QCOMPARE(o->status, 0);
        QCOMPARE(o->message, QString::fromUtf8("上传失败"));
        QCOMPARE(o->error.code, errorCode);
        QVERIFY(!o->error.description.isEmpty());
        QCOMPARE(m_server->requestsTo("/api/v1/upload").size(), 0);
        QCOMPARE(m_server->requestsTo("/files/(missing|huge)").size(), fetches);
    }

    // A form field from the params comes before the file parts and has no file name; a display
    // name holding a quote, CR and LF is sent with those bytes percent-encoded (%22, %0D, %0A).
    void formFieldsAndHostileNames()
    {
        const QString a = writeFile("a.txt", "A");
        auto o = std::make_shared<UploadOutcome>();
        KTNetAPIClient::uploadHomeworkWithParams({{"kind", "homework"}}, {}, {},
                                                 {{a, "quote\"d\r\nname.txt"}}, onSuccess(o), onFail(o), {});
        QTRY_VERIFY(o->finished());
        const QList<MultipartPart> parts = uploadedParts();
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[0].name, QByteArray("kind"));
        QVERIFY(parts[0].fileName.isEmpty());
        QCOMPARE(parts[0].body, QByteArray("homework"));
        // A name cannot end the header or add one of its own.
        QCOMPARE(parts[1].fileName, QByteArray("quote%22d%0D%0Aname.txt"));
        QCOMPARE(parts[1].body, QByteArray("A"));
    }

    // uploadImages names the parts homeworkImageN, counting N from 0 in the order the paths are
    // given.
    void uploadImages()
    {
        const QString p0 = writeFile("i0.png", "I0");
        const QString p1 = writeFile("i1.png", "I1");
        auto o = std::make_shared<UploadOutcome>();
        KTNetAPIClient::uploadImages({p0, p1}, onSuccess(o), onFail(o));
        QTRY_VERIFY(o->finished());
        QCOMPARE(o->events, QStringList{"success"});
        const QList<MultipartPart> parts = uploadedParts();
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[0].fileName, QByteArray("homeworkImage0.png"));
        QCOMPARE(parts[1].fileName, QByteArray("homeworkImage1.png"));
        QCOMPARE(parts[1].body, QByteArray("I1"));
        QCOMPARE(parts[1].name, QByteArray("upload"));
    }

    void failures_data()
    {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("closedPort");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("errorCode");

        // Columns: the server's status and body, reply delay, whether to aim at a closed port,
        // then the status the fail block must get and the expected error code.
        QTest::newRow("413 too large") << 413 << QByteArray("Request Entity Too Large") << 0 << false << 413 << -1011;
        QTest::newRow("401 from the upload server") << 401 << QByteArray(R"({"msg":"x"})") << 0 << false << 401 << -1011;
        QTest::newRow("500") << 500 << QByteArray() << 0 << false << 500 << -1011;
        QTest::newRow("200 with an empty body") << 200 << QByteArray() << 0 << false << 200 << -1017;
        QTest::newRow("200 that is not JSON") << 200 << QByteArray("<html/>") << 0 << false << 200 << -1017;
        // A 3000 ms delay against the 400 ms time-out set in failures().
        QTest::newRow("slow past the time-out") << 200 << QByteArray("{}") << 3000 << false << 0 << -1001;
        // No HTTP reply arrives, so the fail block gets status 0, as for the time-out.
        QTest::newRow("closed port") << 0 << QByteArray() << 0 << true << 0 << -1004;
        // A body of over 100 KiB exceeds the 64 KiB reply limit even with status 200.
        QTest::newRow("reply past the size bound")
            << 200 << QByteArray("{\"result\":\"") + QByteArray(100 * 1024, 'x') + "\"}" << 0 << false << 200 << -1103;
    }

    // Each failure must reach the fail block with the row's status and code and the fixed message,
    // and no row, the 401 included, may post HttpUnauthorizedNotification.
    void failures()
    {
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, body);
        QFETCH(int, delayMs);
        QFETCH(bool, closedPort);
        QFETCH(int, status);
        QFETCH(int, errorCode);

        // Answers every upload with the row's status, body and delay.
        m_server->routeFirst("POST", "/api/v1/upload", [=](const HttpRequest &) {
            HttpResponse r = HttpResponse::json(body, httpStatus);
            r.delayMs = delayMs;
            return r;
        });
        // Same closed-port trick as in unreadableOrUnfetchableFailsTheUpload: the listener is gone
        // once this block ends.
        if (closedPort) {
            QTcpServer s;
            s.listen(QHostAddress::LocalHost);
            KTSettings::sharedInstance().uploadBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(s.serverPort()));
        }
        KTNetAPIClient::setUploadTimeoutForTesting(400);
        int notified = 0;
        // Counts unauthorized notifications posted while the upload runs, with a local object as
        // the observer.
        QObject tap;
        KTNotificationCenter::defaultCenter().addObserver(&tap, HttpUnauthorizedNotification,
                                                          [&notified](const KTNotification &) { ++notified; });
        const QString image = writeFile("f.png", "F");
        auto o = std::make_shared<UploadOutcome>();
        KTNetAPIClient::uploadImages({image}, onSuccess(o), onFail(o));
        // A longer wait than the default, so the slow row has time to run out.
        QTRY_VERIFY_WITH_TIMEOUT(o->finished(), 5000);
        QCOMPARE(o->events, QStringList{"fail"});
        QCOMPARE(o->status, status);
        QCOMPARE(o->message, QString::fromUtf8("上传失败"));
        QCOMPARE(o->error.code, errorCode);
        QCOMPARE(notified, 0);
    }

    // The server holds its reply while the screen passed as context is deleted; once released, the
    // reply arrives but neither result block may run.
    void contextGoneBeforeReply()
    {
        m_server->routeFirst("POST", "/api/v1/upload", [](const HttpRequest &r) {
            HttpResponse resp = storeParts(r);
            resp.held = true;
            return resp;
        });
        const QString image = writeFile("c.png", "C");
        auto o = std::make_shared<UploadOutcome>();
        auto *screen = new QObject;
        int done = 0;
        KTNetAPIClient::uploadHomeworkWithParams({}, {image}, {}, {}, onSuccess(o), onFail(o), [&done] { ++done; },
                                                 screen);
        QCOMPARE(done, 1);
        // Waits until the request has reached the server, so the deletion happens while the upload
        // is in flight.
        QTRY_COMPARE(m_server->requestsTo("/api/v1/upload").size(), 1);
        delete screen;
        m_server->releaseHeld(QStringLiteral("/api/v1/upload"));
        // The upload has had its reply and let go of its callbacks: they can never run now.
        QTRY_VERIFY(m_server->allServed());
        // A use count of 1 means the client released the success and fail blocks, each of which
        // held a copy.
        QTRY_COMPARE(o.use_count(), 1);
        QVERIFY(o->events.isEmpty());
    }
};

HV_TEST_MAIN(TestUpload)
#include "tst_upload.moc"
