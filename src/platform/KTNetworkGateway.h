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
//   (the token must never reach another host); others follow no less safe redirects;
// - a bound on the size of the reply body; past it the reply is aborted and
//   replyTooLarge() tells so (the reply then finishes with OperationCanceledError).
// Replies belong to the caller (deleteLater them when done).
class KTNetworkGateway : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultTimeoutMs = 15000;
    static constexpr qint64 defaultReplyLimit = qint64(32) * 1024 * 1024;
    // For downloads written to disk as they arrive.
    static constexpr qint64 unlimitedReply = -1;

    static KTNetworkGateway &sharedInstance();

    QNetworkAccessManager *manager();

    QNetworkReply *get(QNetworkRequest request, qint64 replyLimit = defaultReplyLimit);
    QNetworkReply *head(QNetworkRequest request);
    QNetworkReply *send(const QByteArray &verb, QNetworkRequest request, const QByteArray &body,
                        qint64 replyLimit = defaultReplyLimit);
    // The multipart belongs to the reply from here on.
    QNetworkReply *send(const QByteArray &verb, QNetworkRequest request, QHttpMultiPart *multipart,
                        qint64 replyLimit = defaultReplyLimit);

    // Whether the reply was aborted because its body passed the bound.
    static bool replyTooLarge(const QNetworkReply *reply);

private:
    explicit KTNetworkGateway(QObject *parent = nullptr);
    static void prepare(QNetworkRequest &request);
    QNetworkReply *watch(QNetworkReply *reply, qint64 replyLimit);

    QNetworkAccessManager *m_manager = nullptr;
};
