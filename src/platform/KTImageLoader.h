#pragma once

#include <QCache>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <functional>

class QLabel;
class QNetworkReply;

// Loads pictures by address for image views: a placeholder at once, the picture when it
// arrives. Pictures are kept in memory and in a disk cache under $XDG_CACHE_HOME/harborvale.
// Every request has a time-out and a bound on its size; nothing happens to a view that is
// gone by then. The addresses come from server data, so only http and https are fetched:
// anything else (a local file, a resource) gives no picture.
class KTImageLoader : public QObject {
    Q_OBJECT
public:
    // A null pixmap when the picture could not be loaded.
    using Completion = std::function<void(const QPixmap &)>;

    static KTImageLoader &sharedInstance();

    // Shows `placeholder` and then the picture. Asking the same label for another address
    // later wins over a reply still on its way for an earlier one.
    void setImage(QLabel *label, const QUrl &url, const QPixmap &placeholder = QPixmap());
    // Runs `completion` with the picture: at once when it is in memory or the address is not
    // one that is fetched.
    // Nothing runs when `context` is given and destroyed first.
    void loadImage(const QUrl &url, QObject *context, Completion completion);
    // The SHA-256 of the bytes the picture at `url` was made from, once it has been loaded
    // (as it has when a completion runs), whatever its size; empty before.
    QByteArray digestOf(const QUrl &url) const;

    int timeout() const { return m_timeoutMs; }
    void setTimeout(int ms) { m_timeoutMs = ms; }
    void clearMemoryCache()
    {
        m_memory.clear();
        m_digests.clear();
    }
    static QString diskCacheDirectory();

private:
    explicit KTImageLoader(QObject *parent = nullptr);
    struct Waiter {
        QPointer<QObject> context;
        bool hasContext = false;
        Completion completion;
    };
    void ensureDiskCache();
    void finish(const QUrl &url, QNetworkReply *reply);
    static void notify(const Waiter &waiter, const QPixmap &pixmap);

    // Pictures by their cost in KiB: one too large for the cache is not kept, but its digest is,
    // beside it, in a cache of its own counted in digests.
    QCache<QUrl, QPixmap> m_memory;
    QCache<QUrl, QByteArray> m_digests;
    QHash<QUrl, QList<Waiter>> m_pending;
    int m_timeoutMs = 30000;
};
