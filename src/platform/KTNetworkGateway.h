#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>

class QHttpMultiPart;
class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

// The one way out to HTTP servers: every part of the client (REST, uploads, images, probes,
// update check, downloads) sends through the shared gateway and its single network manager.
// Each request gets
// - a transfer time-out (the request's own, else defaultTimeoutMs): Qt sets none by itself;
// - redirects within the request's origin only when it carries an "Authorization" header
//   (the token must never reach another host); others follow the policy they ask for, else
//   no less safe redirects;
// - a bound on the size of the reply body; past it the reply is aborted and replyTooLarge()
//   tells so. A body that arrived whole at once may have finished without an error by then,
//   so callers judge a reply by succeeded(), never by its error alone;
// - no disk cache, unless the request asks for one through CacheLoadControlAttribute
//   (pictures): REST replies and their tokens never land on disk.
// Replies belong to the caller (deleteLater them when done).
class KTNetworkGateway : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultTimeoutMs = 15000;
    static constexpr qint64 defaultReplyLimit = qint64(32) * 1024 * 1024;
    // For downloads written to disk as they arrive.
    static constexpr qint64 unlimitedReply = -1;
    // The gateway's replyLimit().
    static constexpr qint64 sharedReplyLimit = -2;

    static KTNetworkGateway &sharedInstance();

    QNetworkAccessManager *manager();

    // The disk cache for requests that ask for one; the first call decides where it lives.
    void enableDiskCache(const QString &directory, qint64 maximumBytes);

    // The bound of requests that give none of their own (tests lower it).
    qint64 replyLimit() const { return m_replyLimit; }
    void setReplyLimit(qint64 bytes) { m_replyLimit = bytes > 0 ? bytes : defaultReplyLimit; }

    QNetworkReply *get(QNetworkRequest request, qint64 replyLimit = sharedReplyLimit);
    QNetworkReply *head(QNetworkRequest request);
    QNetworkReply *send(const QByteArray &verb, QNetworkRequest request, const QByteArray &body,
                        qint64 replyLimit = sharedReplyLimit);
    // The multipart belongs to the reply from here on.
    QNetworkReply *send(const QByteArray &verb, QNetworkRequest request, QHttpMultiPart *multipart,
                        qint64 replyLimit = sharedReplyLimit);

    // Whether the reply's body passed the bound (the reply was aborted, or had just ended).
    static bool replyTooLarge(const QNetworkReply *reply);
    // No error, a body within the bound, and an HTTP status of 2xx.
    static bool succeeded(const QNetworkReply *reply);
    // Ends the reply, without any more signals, when `owner` is destroyed first: replies are
    // the shared manager's children and would otherwise outlive whoever asked.
    static void abortWith(QNetworkReply *reply, QObject *owner);

private:
    explicit KTNetworkGateway(QObject *parent = nullptr);
    static void prepare(QNetworkRequest &request);
    QNetworkReply *watch(QNetworkReply *reply, qint64 replyLimit);

    QNetworkAccessManager *m_manager = nullptr;
    qint64 m_replyLimit = defaultReplyLimit;
};
