/*
 * Serves pictures by address through one shared loader. loadImage answers at once from the memory
 * cache, or with a null pixmap for an address it does not fetch; otherwise it queues the caller
 * under the address in m_pending and starts a request only for the first caller. finish decodes
 * the reply, fills both caches and runs every queued waiter with the same pixmap. setImage is
 * loadImage with the label as context, and it tags the label with the address so that a late reply
 * for an earlier address is dropped.
 */
#include "KTImageLoader.h"

#include "KTNetworkGateway.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QLabel>
#include <QNetworkReply>
#include <QStandardPaths>

namespace {
const char *const kUrlProperty = "kt_image_url";
constexpr qint64 kMemoryCacheKiB = 64 * 1024;
constexpr int kDigestsKept = 4096;
constexpr qint64 kDiskCacheBytes = 100 * 1024 * 1024;

int costOf(const QPixmap &pixmap)
{
    // Cost in KiB of the decoded pixels, e.g. 1000×500 at depth 32 gives 1000*500*32/8/1024 =
    // 1953; at least 1, so tiny pictures still count against the limit.
    return int(qMax<qint64>(1, qint64(pixmap.width()) * pixmap.height() * pixmap.depth() / 8 / 1024));
}
} // namespace

KTImageLoader &KTImageLoader::sharedInstance()
{
    // The QPointer turns null once the loader is deleted, so a later call builds a new loader
    // instead of returning a dangling reference.
    static QPointer<KTImageLoader> instance;
    if (!instance) {
        instance = new KTImageLoader(QCoreApplication::instance());
        // Gone before the application object is torn down, with the replies it still waits for.
        qAddPostRoutine([] { delete instance.data(); });
    }
    return *instance;
}

KTImageLoader::KTImageLoader(QObject *parent) : QObject(parent)
{
    // Counted in the same KiB units as costOf, so about 64 MiB of decoded pixels.
    m_memory.setMaxCost(kMemoryCacheKiB);
    // Each digest is inserted with the default cost of 1, so this caps the count of digests, not
    // bytes.
    m_digests.setMaxCost(kDigestsKept);
}

QString KTImageLoader::diskCacheDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/harborvale/images");
}

void KTImageLoader::ensureDiskCache()
{
    // Only requests that ask for the cache (ours) use it.
    KTNetworkGateway::sharedInstance().enableDiskCache(diskCacheDirectory(), kDiskCacheBytes);
}

void KTImageLoader::setImage(QLabel *label, const QUrl &url, const QPixmap &placeholder)
{
    if (!label)
        return;
    // The latest address asked of this label; the completion compares against it, so only the
    // newest request may set the pixmap.
    label->setProperty(kUrlProperty, url);
    label->setPixmap(placeholder);
    QPointer<QLabel> guard(label);
    loadImage(url, label, [guard, url](const QPixmap &pixmap) {
        if (!guard || pixmap.isNull() || guard->property(kUrlProperty).toUrl() != url)
            return; // failed, or the label has moved on to another picture
        guard->setPixmap(pixmap);
    });
}

void KTImageLoader::notify(const Waiter &waiter, const QPixmap &pixmap)
{
    // A waiter given no context always runs; one given a context runs only while that object still
    // lives.
    if (waiter.completion && (!waiter.hasContext || waiter.context))
        waiter.completion(pixmap);
}

void KTImageLoader::loadImage(const QUrl &url, QObject *context, Completion completion)
{
    // hasContext tells "no context given" apart from "context destroyed", since both leave the
    // QPointer null.
    const Waiter waiter{QPointer<QObject>(context), context != nullptr, std::move(completion)};
    if (!url.isValid() || url.isEmpty()) {
        notify(waiter, QPixmap());
        return;
    }
    if (const QPixmap *cached = m_memory.object(url)) {
        notify(waiter, *cached);
        return;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        notify(waiter, QPixmap());
        return;
    }

    // One download per address, however many views wait for it.
    auto pending = m_pending.find(url);
    if (pending != m_pending.end()) {
        pending->append(waiter);
        return;
    }
    // Only the first waiter for an address reaches here, so the request below starts once per
    // address.
    m_pending.insert(url, {waiter});
    ensureDiskCache();
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    QNetworkReply *reply = KTNetworkGateway::sharedInstance().get(request);
    KTNetworkGateway::abortWith(reply, this);
    connect(reply, &QNetworkReply::finished, this, [this, url, reply] { finish(url, reply); });
}

QByteArray KTImageLoader::digestOf(const QUrl &url) const
{
    const QByteArray *digest = m_digests.object(url);
    return digest ? *digest : QByteArray();
}

void KTImageLoader::finish(const QUrl &url, QNetworkReply *reply)
{
    reply->deleteLater();
    QPixmap pixmap;
    QByteArray bytes;
    if (KTNetworkGateway::succeeded(reply)) {
        bytes = reply->readAll();
        pixmap.loadFromData(bytes);
    }
    if (!pixmap.isNull()) {
        // The digest is stored only for bytes that decoded. It goes into its own cache because
        // QCache drops a pixmap that costs more than the whole limit.
        m_digests.insert(url, new QByteArray(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)));
        m_memory.insert(url, new QPixmap(pixmap), costOf(pixmap));
    }
    // The entry is taken out before any completion runs, so a completion that asks for the same
    // address again starts fresh instead of joining the list being walked.
    const QList<Waiter> waiters = m_pending.take(url);
    for (const Waiter &waiter : waiters)
        notify(waiter, pixmap);
}
