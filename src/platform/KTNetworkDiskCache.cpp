#include "KTNetworkDiskCache.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMultiMap>
#include <QThread>

#include <memory>

namespace {

// Sums the cached items under `directory` and, past `maximum`, removes the oldest until the
// rest is under nine tenths of it, as Qt's own expiry does. Items still being written (in
// "prepared") are neither counted nor touched.
qint64 trim(const QString &directory, qint64 maximum)
{
    QDirIterator it(directory, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QMultiMap<QDateTime, QString> items;
    qint64 total = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QLatin1String(".d")) || path.contains(QLatin1String("/prepared/")))
            continue;
        const QFileInfo info = it.fileInfo();
        const QDateTime born = info.fileTime(QFile::FileBirthTime);
        items.insert(born.isValid() ? born : info.fileTime(QFile::FileMetadataChangeTime), path);
        total += info.size();
    }
    if (total <= maximum)
        return total;
    const qint64 goal = maximum * 9 / 10;
    for (auto i = items.cbegin(); i != items.cend() && total >= goal; ++i) {
        QFile file(i.value());
        const qint64 size = file.size();
        if (file.remove())
            total -= size;
    }
    return total;
}

} // namespace

KTNetworkDiskCache::KTNetworkDiskCache(QObject *parent) : QNetworkDiskCache(parent) {}

KTNetworkDiskCache::~KTNetworkDiskCache()
{
    if (m_walk) {
        m_walk->wait();
        delete m_walk;
    }
}

void KTNetworkDiskCache::insert(QIODevice *device)
{
    // What the item adds, near enough: its data and a header.
    if (device)
        m_added += device->size() + 1024;
    QNetworkDiskCache::insert(device);
}

void KTNetworkDiskCache::clear()
{
    QNetworkDiskCache::clear();
    m_walked = 0;
    m_added = 0;
}

qint64 KTNetworkDiskCache::expire()
{
    // clear() empties the cache through an expiry with no room at all: that one is Qt's, at once.
    if (maximumCacheSize() <= 0 || cacheDirectory().isEmpty())
        return QNetworkDiskCache::expire();
    const qint64 size = qMax<qint64>(m_walked, 0) + m_added;
    if (!m_walk && (m_walked < 0 || size > maximumCacheSize()))
        startWalk();
    return size;
}

void KTNetworkDiskCache::startWalk()
{
    auto result = std::make_shared<qint64>(0);
    m_added = 0; // from here on, on top of what the walk finds
    m_walk = QThread::create([directory = cacheDirectory(), maximum = maximumCacheSize(), result] {
        *result = trim(directory, maximum);
    });
    m_walk->setObjectName(QStringLiteral("disk cache walk"));
    connect(m_walk, &QThread::finished, this, [this, result] {
        m_walked = *result;
        m_walk->deleteLater();
        m_walk = nullptr;
    });
    m_walk->start(QThread::LowPriority);
}
