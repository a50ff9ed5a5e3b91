#include "HvTest.h"
#include "platform/KTNetworkDiskCache.h"

#include <QDirIterator>
#include <QNetworkCacheMetaData>
#include <QTemporaryDir>

#include <memory>

namespace {

void store(QNetworkDiskCache &cache, const QUrl &url, int bytes)
{
    QNetworkCacheMetaData meta;
    meta.setUrl(url);
    meta.setSaveToDisk(true);
    QIODevice *device = cache.prepare(meta);
    QVERIFY(device);
    device->write(QByteArray(bytes, 'p'));
    cache.insert(device);
}

QUrl picture(int n)
{
    return QUrl(QStringLiteral("http://pictures.test/%1.png").arg(n));
}

// The cached items on disk, those still being written aside.
int itemsIn(const QString &directory)
{
    int items = 0;
    QDirIterator it(directory, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        items += path.endsWith(QLatin1String(".d")) && !path.contains(QLatin1String("/prepared/"));
    }
    return items;
}

} // namespace

// The picture cache learns its size and trims itself off the thread that uses it.
class TestNetworkDiskCache : public QObject {
    Q_OBJECT

private slots:
    void overfullCacheIsTrimmedByAWalkOfItsOwn()
    {
        QTemporaryDir directory;
        {
            // What earlier runs left: 30 pictures of 10 KiB.
            QNetworkDiskCache earlier;
            earlier.setCacheDirectory(directory.path());
            earlier.setMaximumCacheSize(100 * 1024 * 1024);
            for (int n = 0; n < 30; ++n)
                store(earlier, picture(n), 10 * 1024);
        }
        QCOMPARE(itemsIn(directory.path()), 30);

        KTNetworkDiskCache cache;
        cache.setCacheDirectory(directory.path());
        cache.setMaximumCacheSize(100 * 1024);
        const QUrl fresh(QStringLiteral("http://pictures.test/fresh.png"));
        store(cache, fresh, 10 * 1024);
        // The insert has not walked the directory itself: the walk is still under way.
        QVERIFY(cache.isTrimming());
        QTRY_VERIFY(!cache.isTrimming());
        // Down to nine tenths of the maximum: at most eight of the pictures, and the one just
        // stored if the walk did not see it. (Which go first among items stored within the same
        // millisecond, as these were, is not defined, as with Qt's own expiry.)
        QVERIFY2(itemsIn(directory.path()) <= 9, qPrintable(QString::number(itemsIn(directory.path()))));

        // Within the maximum now, an insert walks nothing, and the cache works on.
        store(cache, picture(100), 1024);
        QVERIFY(!cache.isTrimming());
        QVERIFY(cache.metaData(picture(100)).isValid());
        const std::unique_ptr<QIODevice> data(cache.data(picture(100)));
        QVERIFY(data);
        QCOMPARE(data->readAll(), QByteArray(1024, 'p'));
    }

    void clearEmptiesTheCacheAtOnce()
    {
        QTemporaryDir directory;
        KTNetworkDiskCache cache;
        cache.setCacheDirectory(directory.path());
        cache.setMaximumCacheSize(1024 * 1024);
        for (int n = 0; n < 3; ++n)
            store(cache, picture(n), 2048);
        QCOMPARE(itemsIn(directory.path()), 3);
        cache.clear();
        QCOMPARE(itemsIn(directory.path()), 0);
        QVERIFY(!cache.metaData(picture(0)).isValid());
        QTRY_VERIFY(!cache.isTrimming());
    }
};

HV_TEST_MAIN(TestNetworkDiskCache)
#include "tst_networkdiskcache.moc"
