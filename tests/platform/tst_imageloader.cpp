/*
 * Tests KTImageLoader against a local fake HTTP server: a label first shows a placeholder, then
 * the downloaded picture, with memory and disk caches, shared downloads, failure handling and a
 * refusal of anything but web addresses. Routes set up once serve PNGs of known sizes, some of
 * them delayed, so the pixmap size on a label tells which picture is shown. init resets the
 * time-out and the request log, and cleanup lets any held request answer. The loader and gateway
 * are shared instances, so a test that lowers the gateway's reply limit restores it itself.
 */
#include "HttpServer.h"
#include "HvTest.h"
#include "platform/KTImageLoader.h"
#include "platform/KTNetworkGateway.h"

#include <QBuffer>
#include <QDir>
#include <QLabel>

using fake::HttpRequest;
using fake::HttpResponse;

namespace {

// Encodes a solid red PNG of w by h; only its size matters to the checks.
QByteArray png(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A PNG reply with a one-hour max-age, held back by delayMs.
HttpResponse image(int w, int h, int delayMs = 0)
{
    HttpResponse r;
    r.body = png(w, h);
    r.headers = {{"Content-Type", "image/png"}, {"Cache-Control", "max-age=3600"}};
    r.delayMs = delayMs;
    return r;
}

// 2x2 is a size no served picture has.
QPixmap placeholder()
{
    QPixmap p(2, 2);
    p.fill(Qt::gray);
    return p;
}

} // namespace

class TestImageLoader : public QObject {
    Q_OBJECT
    fake::HttpServer m_server;
    KTImageLoader &loader() { return KTImageLoader::sharedInstance(); }
    // Plain concatenation keeps any query in the path, as in "/slow.png?x=1".
    QUrl url(const QString &path) { return QUrl(m_server.baseUrl().toString() + path); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.listen());
        m_server.route("GET", "/a.png", [](const HttpRequest &) { return image(8, 6); });
        // A 300 ms delay leaves time for a second load to join the first.
        m_server.route("GET", "/slow.png", [](const HttpRequest &) { return image(5, 5, 300); });
        m_server.route("GET", "/fast.png", [](const HttpRequest &) { return image(3, 7); });
        // A 3000 ms delay, well past the 300 ms time-out the failure test sets.
        m_server.route("GET", "/hang.png", [](const HttpRequest &) { return image(4, 4, 3000); });
        m_server.route("GET", "/text", [](const HttpRequest &) { return HttpResponse::json("not a picture"); });
    }

    void init()
    {
        // Undoes the shorter time-out the failure test sets.
        loader().setTimeout(30000);
        m_server.clearRequests();
    }
    // Lets any request still held answer so that it does not block the next test.
    void cleanup() { m_server.releaseHeld(); }

    void placeholderThenPictureThenCaches()
    {
        QLabel label;
        loader().setImage(&label, url("/a.png"), placeholder());
        // The placeholder is set at once; the picture replaces it later.
        QCOMPARE(label.pixmap().size(), QSize(2, 2));
        QTRY_COMPARE(label.pixmap().size(), QSize(8, 6));

        // In memory: shown at once, nothing asked of the server.
        QLabel second;
        loader().setImage(&second, url("/a.png"), placeholder());
        QCOMPARE(second.pixmap().size(), QSize(8, 6));
        QCOMPARE(m_server.requests().size(), 1);

        // On disk under the cache folder: still no second request.
        QVERIFY(KTImageLoader::diskCacheDirectory().startsWith(qEnvironmentVariable("XDG_CACHE_HOME") + "/harborvale"));
        loader().clearMemoryCache();
        QLabel third;
        loader().setImage(&third, url("/a.png"), placeholder());
        QTRY_COMPARE(third.pixmap().size(), QSize(8, 6));
        QCOMPARE(m_server.requests().size(), 1);
        // The download has left at least one entry in the disk cache.
        QVERIFY(!QDir(KTImageLoader::diskCacheDirectory()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
    }

    void oneDownloadForManyWaiters()
    {
        QList<QSize> sizes;
        // Both loads start before either answers; one request serves both callbacks.
        loader().loadImage(url("/slow.png"), nullptr, [&](const QPixmap &p) { sizes << p.size(); });
        loader().loadImage(url("/slow.png"), nullptr, [&](const QPixmap &p) { sizes << p.size(); });
        QTRY_COMPARE(sizes.size(), 2);
        QCOMPARE(sizes, (QList<QSize>{QSize(5, 5), QSize(5, 5)}));
        QCOMPARE(m_server.requests().size(), 1);
    }

    void labelMovedOnOrGone()
    {
        loader().clearMemoryCache();
        // The slow pictures answer only once the label shows the fast one.
        m_server.holdRequestsTo(QStringLiteral("/slow\\.png"));
        QLabel label;
        loader().setImage(&label, url("/slow.png?x=1"), placeholder());
        // Replaces the pending slow load on the same label; the slow reply must not overwrite the
        // fast picture.
        loader().setImage(&label, url("/fast.png"), placeholder());
        QTRY_COMPARE(label.pixmap().size(), QSize(3, 7));
        auto *gone = new QLabel;
        loader().setImage(gone, url("/slow.png?x=2"), placeholder());
        // Its download is still held when the label is deleted.
        delete gone;
        bool late = false;
        // Joins the x=1 download still held; the callback shows that reply has arrived.
        loader().loadImage(url("/slow.png?x=1"), nullptr, [&](const QPixmap &) { late = true; });
        m_server.releaseHeld(QStringLiteral("/slow\\.png"));
        QTRY_VERIFY(late);
        // Three requests: x=1, the fast one and x=2, so the later load for x=1 made no new
        // request.
        QTRY_COMPARE(m_server.requests().size(), 3);
        QCOMPARE(label.pixmap().size(), QSize(3, 7)); // the older reply did not win
    }

    void failuresKeepThePlaceholder_data()
    {
        QTest::addColumn<QString>("path");
        // No route serves this path.
        QTest::newRow("404") << "/missing.png";
        QTest::newRow("not a picture") << "/text";
        QTest::newRow("time-out") << "/hang.png";
    }

    void failuresKeepThePlaceholder()
    {
        QFETCH(QString, path);
        // 300 ms, shorter than the hanging route's 3000 ms delay.
        loader().setTimeout(300);
        QLabel label;
        loader().setImage(&label, url(path), placeholder());
        bool called = false;
        // A non-null start, so isNull proves the callback was given a null pixmap.
        QPixmap result(1, 1);
        loader().loadImage(url(path), &label, [&](const QPixmap &p) {
            called = true;
            result = p;
        });
        QTRY_VERIFY_WITH_TIMEOUT(called, 5000);
        QVERIFY(result.isNull());
        QCOMPARE(label.pixmap().size(), QSize(2, 2));
    }

    // Addresses come from server data: only http and https are fetched, never the disk.
    void onlyWebAddresses_data()
    {
        QTest::addColumn<QString>("address"); // "%1": a picture on disk
        QTest::newRow("file URL") << "file://%1";
        QTest::newRow("FILE URL") << "FILE://%1";
        QTest::newRow("bare path") << "%1";
        QTest::newRow("resource") << "qrc:/images/logo.png";
        QTest::newRow("empty") << "";
    }

    void onlyWebAddresses()
    {
        QFETCH(QString, address);
        // A real 9x9 PNG on disk, so a loader that read local files would show it.
        QTemporaryDir dir;
        const QString path = dir.filePath("p.png");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(png(9, 9));
        f.close();
        QLabel label;
        loader().setImage(&label, QUrl(address.arg(path)), placeholder());
        bool called = false;
        QPixmap result(1, 1);
        loader().loadImage(QUrl(address.arg(path)), nullptr, [&](const QPixmap &p) {
            called = true;
            result = p;
        });
        // The callback ran before this check, with no event loop in between.
        QVERIFY(called); // at once: nothing to wait for
        QVERIFY(result.isNull());
        QCOMPARE(label.pixmap().size(), QSize(2, 2));
    }

    void picturePastTheSizeBound()
    {
        // Lowers the shared gateway's reply limit to 4 KiB.
        KTNetworkGateway::sharedInstance().setReplyLimit(4 * 1024);
        QImage noise(256, 256, QImage::Format_ARGB32);
        // Noise keeps the PNG from compressing below the limit, as checked just below.
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, qRgba((x * 7919 + y * 104729) % 256, (x * y) % 256, (x ^ y) % 256, 255));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        noise.save(&buffer, "PNG");
        QVERIFY(bytes.size() > 4 * 1024);
        m_server.route("GET", "/huge.png", [bytes](const HttpRequest &) {
            return HttpResponse::bytes(bytes, "image/png");
        });
        QLabel label;
        loader().setImage(&label, url("/huge.png"), placeholder());
        bool called = false;
        QPixmap result(1, 1);
        loader().loadImage(url("/huge.png"), nullptr, [&](const QPixmap &p) {
            called = true;
            result = p;
        });
        QTRY_VERIFY(called);
        // Restored before the checks, so a failing check cannot leave the lower limit in place for
        // later tests.
        KTNetworkGateway::sharedInstance().setReplyLimit(KTNetworkGateway::defaultReplyLimit);
        QVERIFY(result.isNull());
        QCOMPARE(label.pixmap().size(), QSize(2, 2));
    }
};

HV_TEST_MAIN(TestImageLoader)
#include "tst_imageloader.moc"
