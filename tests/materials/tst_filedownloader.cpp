/*
 * Tests KTFileDownloader::download and plainFileName against a FakeSchool upload server started
 * once for the whole case. Every download goes into one temporary directory, which cleanup empties
 * after each test; cleanup also removes any response hook. run turns the callback into a blocking
 * wait with a 10-second limit and returns nullopt on timeout, so tests can QVERIFY the result.
 * Failures come from a missing file, a route answering 500, a CutOffServer that stops mid-body, a
 * port with nothing listening, non-http schemes and a target name that is too long. Each must
 * report its kind, status and message, and leave the directory empty.
 */
#include "MaterialsFixture.h"
#include "materials/KTFileDownloader.h"

#include <QSignalSpy>
#include <optional>

using fake::HttpRequest;
using fake::HttpResponse;

// Fetching one file: only a complete success reaches the target name, never over a file
// that is there already, and every failure says so and leaves nothing behind.
class TestFileDownloader : public QObject {
    Q_OBJECT
    std::unique_ptr<fake::FakeSchool> m_school;
    // Shared by every test, which is why cleanup must empty it.
    QTemporaryDir m_dir;

    QUrl file(const QString &name) const
    {
        // Builds the URL of a file the upload server holds under 0, the same first argument used
        // with upload().file(0, ...).
        return fake::UploadServer::fileUrl(m_school->upload().baseUrl(), 0, name);
    }

    static std::optional<KTFileDownloader::Result> run(const QUrl &url, const QString &target,
                                                       QObject *context = nullptr)
    {
        std::optional<KTFileDownloader::Result> out;
        // The callback only stores the result; the given context is passed through unchanged.
        KTFileDownloader::download(url, target, context, [&out](const KTFileDownloader::Result &r) { out = r; });
        // qWaitFor keeps processing events while it polls, so the network replies get handled; the
        // limit is 10000 ms.
        if (!QTest::qWaitFor([&] { return out.has_value(); }, 10000))
            return std::nullopt;
        return out;
    }

private slots:
    void initTestCase()
    {
        m_school = std::make_unique<fake::FakeSchool>();
        QVERIFY(m_school->start());
        QVERIFY(m_dir.isValid());
    }

    void cleanup()
    {
        for (const QString &name : entriesOf(m_dir.path()))
            QFile::remove(m_dir.filePath(name));
        // Drops the delay that goneContextHearsNothing installs, so later tests are answered at
        // once.
        m_school->upload().setResponseHook({});
    }

    void completeFileReachesItsName()
    {
        const QString target = m_dir.filePath(QStringLiteral("notes.pdf"));
        const auto result = run(file(QStringLiteral("notes.pdf")), target);
        QVERIFY(result);
        QVERIFY2(result->ok, qPrintable(result->message));
        QCOMPARE(result->path, target);
        QCOMPARE(result->httpStatus, 200);
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), m_school->upload().file(0, QStringLiteral("notes.pdf"))->data);
        QCOMPARE(entriesOf(m_dir.path()), QStringList{QStringLiteral("notes.pdf")});
    }

    void failuresLeaveNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("status");
        QTest::newRow("404 error page") << "404" << int(KTFileDownloader::Failure::HttpStatus) << 404;
        QTest::newRow("500 error page") << "500" << int(KTFileDownloader::Failure::HttpStatus) << 500;
        // -1 accepts either Network or Incomplete; the status is 200 because the headers arrived
        // before the body stopped short.
        QTest::newRow("cut-off body") << "cut" << -1 << 200;
        // Status 0 means no HTTP response at all.
        QTest::newRow("nobody listening") << "refused" << int(KTFileDownloader::Failure::Network) << 0;
        QTest::newRow("local file address") << "file" << int(KTFileDownloader::Failure::NotRemote) << 0;
        QTest::newRow("ftp address") << "ftp" << int(KTFileDownloader::Failure::NotRemote) << 0;
        // The expected status 200 means a reply is received before the long target name causes the
        // failure.
        QTest::newRow("target name too long") << "long" << int(KTFileDownloader::Failure::BadTarget) << 200;
    }

    void failuresLeaveNothing()
    {
        QFETCH(QString, kind);
        QFETCH(int, failure);
        QFETCH(int, status);
        // Built and listening for every row, though only the "cut" row sends a request to it.
        CutOffServer cutOff;
        QUrl url;
        if (kind == QLatin1String("404")) {
            url = file(QStringLiteral("missing.pdf"));
        } else if (kind == QLatin1String("500")) {
            m_school->upload().routeFirst("GET", QStringLiteral("/files/0/broken.pdf"), [](const HttpRequest &) {
                // An HTML body with an error status must still count as a failure and must not be
                // stored as the file.
                return HttpResponse::bytes("<html>Internal Server Error</html>", "text/html", 500);
            });
            url = file(QStringLiteral("broken.pdf"));
        } else if (kind == QLatin1String("cut")) {
            url = cutOff.url(QStringLiteral("/notes.pdf"));
        } else if (kind == QLatin1String("refused")) {
            // Listens only to obtain a free port; it is destroyed at the end of this block, so
            // nothing listens there when the download runs.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            url = QUrl(QStringLiteral("http://127.0.0.1:%1/notes.pdf").arg(closed.serverPort()));
        } else if (kind == QLatin1String("file")) {
            // The test program's own path as a file URL.
            url = QUrl::fromLocalFile(QCoreApplication::applicationFilePath());
        } else if (kind == QLatin1String("ftp")) {
            url = QUrl(QStringLiteral("ftp://127.0.0.1/notes.pdf"));
        }
        QString target = m_dir.filePath(QStringLiteral("document.pdf"));
        if (kind == QLatin1String("long")) {
            url = file(QStringLiteral("notes.pdf"));
            // kMaxNameBytes + 1 ASCII characters of one byte each, so the name is exactly one byte
            // over the limit.
            target = m_dir.filePath(QString(KTFileDownloader::kMaxNameBytes + 1, QLatin1Char('d')));
        }
        const auto result = run(url, target);
        QVERIFY(result);
        QVERIFY(!result->ok);
        if (failure >= 0)
            QCOMPARE(int(result->failure), failure);
        else
            QVERIFY(result->failure == KTFileDownloader::Failure::Network
                    || result->failure == KTFileDownloader::Failure::Incomplete);
        QCOMPARE(result->httpStatus, status);
        QVERIFY(!result->message.isEmpty());
        // QTRY because leftover files may be removed only after the callback has run.
        QTRY_COMPARE(entriesOf(m_dir.path()), QStringList());
    }

    void existingFileIsNeverReplaced()
    {
        const QString target = m_dir.filePath(QStringLiteral("notes.pdf"));
        // The file already at the target must keep its "mine" content, and no temporary file may
        // be left beside it.
        QFile mine(target);
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("mine");
        mine.close();
        const auto result = run(file(QStringLiteral("notes.pdf")), target);
        QVERIFY(result);
        QVERIFY(!result->ok);
        QCOMPARE(result->failure, KTFileDownloader::Failure::Exists);
        QVERIFY(mine.open(QIODevice::ReadOnly));
        QCOMPARE(mine.readAll(), QByteArray("mine"));
        QCOMPARE(entriesOf(m_dir.path()), QStringList{QStringLiteral("notes.pdf")});
    }

    void goneContextHearsNothing()
    {
        // A 300 ms delay keeps the first request in flight long enough to delete its context.
        m_school->upload().setResponseHook([](const HttpRequest &, HttpResponse &resp) { resp.delayMs = 300; });
        QSignalSpy served(&m_school->upload(), &fake::HttpServer::requestReceived);
        auto *context = new QObject;
        bool called = false;
        KTFileDownloader::download(file(QStringLiteral("notes.pdf")), m_dir.filePath(QStringLiteral("notes.pdf")),
                                   context, [&called](const KTFileDownloader::Result &) { called = true; });
        // Waits until the server has actually received the request.
        QVERIFY(served.wait());
        // The context is deleted before the answer comes, so its callback must never run.
        delete context;
        // A later request of the same file is answered after the first one.
        QVERIFY(run(file(QStringLiteral("notes.pdf")), m_dir.filePath(QStringLiteral("again.pdf"))));
        // The first reply has arrived by now, and the callback still never ran.
        QVERIFY(!called);
        QFile::remove(m_dir.filePath(QStringLiteral("again.pdf")));
        // An empty directory also shows that the orphaned download stored nothing at notes.pdf.
        QTRY_COMPARE(entriesOf(m_dir.path()), QStringList());
    }

    void plainFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("plain");
        QTest::newRow("plain") << "slides.pptx" << "slides.pptx";
        QTest::newRow("chinese") << "练习纸.docx" << "练习纸.docx";
        // Path parts are dropped down to the last component, and leading dots and spaces go too,
        // so the result can't be hidden or leave the folder.
        QTest::newRow("climbs out") << "../../.bashrc" << "bashrc";
        QTest::newRow("absolute") << "/etc/passwd" << "passwd";
        QTest::newRow("backslashes") << "..\\..\\x.ppt" << "x.ppt";
        QTest::newRow("hidden") << " .hidden" << "hidden";
        QTest::newRow("control characters") << "a\nb\t.pdf" << "ab.pdf";
        // When nothing usable is left, the result is the empty string.
        QTest::newRow("empty") << "" << "";
        QTest::newRow("dots") << ".." << "";
        QTest::newRow("folder only") << "docs/" << "";
        QTest::newRow("root") << "/" << "";
    }

    void plainFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, plain);
        QCOMPARE(KTFileDownloader::plainFileName(name), plain);
    }

    // Long names from a server: within what a file system takes, cut between characters and
    // keeping their extension, with room left for what the caller adds; and a file of that
    // name is stored (the temporary file beside it has a longer name of its own).
    void longNamesAreCutAndStored_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("reserved"); // bytes the caller adds to the name
        QTest::addColumn<QString>("extension");
        // U+6587 takes three bytes in UTF-8.
        const QString wen(QChar(0x6587));
        const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x9A"); // four bytes, two UTF-16 units
        // 80 × 3 + 5 = 245 bytes, which fits 255 and also 255 − 10.
        QTest::newRow("80 Chinese, fits whole") << wen.repeated(80) + QStringLiteral(".docx") << 0 << ".docx";
        QTest::newRow("80 Chinese, room for a tag") << wen.repeated(80) + QStringLiteral(".docx") << 10 << ".docx";
        // 88 × 3 + 5 = 269 > 255, so it must be cut; 83 characters (249 bytes) plus ".docx" gives
        // 254.
        QTest::newRow("88 Chinese (269 bytes)") << wen.repeated(88) + QStringLiteral(".docx") << 0 << ".docx";
        // The limit becomes 255 − 22 = 233 bytes.
        QTest::newRow("88 Chinese, room for a tag") << wen.repeated(88) + QStringLiteral(".docx") << 22 << ".docx";
        QTest::newRow("200 Chinese") << wen.repeated(200) + QStringLiteral(".pptx") << 0 << ".pptx";
        QTest::newRow("200 Chinese, no extension") << wen.repeated(200) << 0 << "";
        QTest::newRow("300 ASCII") << QString(300, QLatin1Char('a')) + QStringLiteral(".xlsx") << 0 << ".xlsx";
        QTest::newRow("300 ASCII, no extension") << QString(300, QLatin1Char('a')) << 0 << "";
        // 1 + 70 × 4 + 4 = 285 bytes, so the cut falls among four-byte characters.
        QTest::newRow("emoji across the cut") << QStringLiteral("a") + emoji.repeated(70) + QStringLiteral(".pdf") << 0
                                              << ".pdf";
        QTest::newRow("emoji, no extension") << QStringLiteral("ab") + emoji.repeated(70) << 7 << "";
        // The 20-character tail is expected to be dropped with the rest, not kept as an extension.
        QTest::newRow("long extension is no extension") << wen.repeated(90) + QStringLiteral(".") + QString(20, QLatin1Char('x'))
                                                        << 0 << "";
    }

    void longNamesAreCutAndStored()
    {
        QFETCH(QString, name);
        QFETCH(int, reserved);
        QFETCH(QString, extension);
        const QString plain = KTFileDownloader::plainFileName(name, reserved);
        // 255 bytes is taken here as the longest name a file system accepts.
        const int limit = 255 - reserved;
        QVERIFY(!plain.isEmpty());
        QVERIFY2(plain.toUtf8().size() <= limit, qPrintable(QString::number(plain.toUtf8().size())));
        if (name.toUtf8().size() <= limit) {
            QCOMPARE(plain, name);
        } else {
            // Cut no shorter than it must be: one more character would not fit.
            QVERIFY(plain.toUtf8().size() > limit - 4);
        }
        // Cut between characters: the stem is a start of the name's stem, whole characters only.
        QVERIFY(plain.endsWith(extension));
        const QString stem = plain.left(plain.size() - extension.size());
        QVERIFY(name.startsWith(stem));
        // A stem ending in a high surrogate would mean an emoji was split in half.
        QVERIFY(!stem.isEmpty() && !stem.back().isHighSurrogate());
        // A UTF-8 round trip changes nothing only if no lone surrogate remains anywhere in the
        // name.
        QCOMPARE(QString::fromUtf8(plain.toUtf8()), plain);

        const QString target = m_dir.filePath(plain);
        // Storing a real file under the cut name shows the file system accepts it.
        const auto result = run(file(QStringLiteral("notes.pdf")), target);
        QVERIFY(result);
        QVERIFY2(result->ok, qPrintable(result->message));
        QCOMPARE(result->path, target);
        // Only the final name is present; no temporary file is left behind.
        QCOMPARE(entriesOf(m_dir.path()), QStringList{plain});
        QFile stored(target);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), m_school->upload().file(0, QStringLiteral("notes.pdf"))->data);
    }
};

HV_TEST_MAIN(TestFileDownloader)
#include "tst_filedownloader.moc"
