/*
 * Implements the shared gateway: a network manager built on first use, request defaults set by
 * prepare(), and a size guard that watch() attaches to each reply. Each request method runs
 * prepare, asks the manager, then hands the reply to watch. replyTooLarge and succeeded read the
 * flag that the guard leaves on the reply.
 */
#include "KTNetworkGateway.h"

#include "KTNetworkDiskCache.h"

#include <QCoreApplication>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {
// A dynamic property on the reply, so the flag travels with it and the static helpers can read it
// without the gateway.
const char *const kTooLargeProperty = "kt_reply_too_large";
} // namespace

KTNetworkGateway &KTNetworkGateway::sharedInstance()
{
    // A QPointer, so once the post routine deletes the gateway, a later call builds a fresh one
    // instead of returning a dangling reference.
    static QPointer<KTNetworkGateway> instance;
    if (!instance) {
        instance = new KTNetworkGateway(QCoreApplication::instance());
        // Gone before the application object is torn down: a network manager deleted
        // during that teardown can crash in its worker thread.
        qAddPostRoutine([] { delete instance.data(); });
    }
    return *instance;
}

KTNetworkGateway::KTNetworkGateway(QObject *parent) : QObject(parent) {}

QNetworkAccessManager *KTNetworkGateway::manager()
{
    if (!m_manager)
        m_manager = new QNetworkAccessManager(this);
    return m_manager;
}

void KTNetworkGateway::enableDiskCache(const QString &directory, qint64 maximumBytes)
{
    // Calling manager() here makes sure m_manager exists for the lines below; a second call keeps
    // the first cache and its directory.
    if (manager()->cache())
        return;
    auto *cache = new KTNetworkDiskCache(m_manager);
    cache->setCacheDirectory(directory);
    cache->setMaximumCacheSize(maximumBytes);
    m_manager->setCache(cache);
}

void KTNetworkGateway::prepare(QNetworkRequest &request)
{
    if (request.transferTimeout() <= 0)
        request.setTransferTimeout(defaultTimeoutMs);
    // The policy a caller asks for holds, except that a token always stays within its origin.
    if (request.hasRawHeader("Authorization"))
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    else if (!request.attribute(QNetworkRequest::RedirectPolicyAttribute).isValid())
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Without the caller's own load control, the cache is neither read nor written; a request that
    // asks for the cache keeps Qt's default of saving.
    if (!request.attribute(QNetworkRequest::CacheLoadControlAttribute).isValid()) {
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    }
}

QNetworkReply *KTNetworkGateway::watch(QNetworkReply *reply, qint64 replyLimit)
{
    // sharedReplyLimit (-2) becomes the gateway's bound before the sign test, so only
    // unlimitedReply (-1) or another negative skips the guard.
    if (replyLimit == sharedReplyLimit)
        replyLimit = m_replyLimit;
    if (replyLimit < 0)
        return reply;
    // The flag makes the abort happen once, though both signals keep firing; the reply is the
    // connection context, so the lambda never outlives it.
    auto check = [reply, replyLimit](qint64 received) {
        if (reply->property(kTooLargeProperty).toBool())
            return;
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        // Example: with a 32 MiB bound, a Content-Length of 40 MiB aborts at the headers before a
        // byte arrives; a reply announcing no length is caught once downloadProgress passes the
        // bound.
        if (received > replyLimit || (announced.isValid() && announced.toLongLong() > replyLimit)) {
            reply->setProperty(kTooLargeProperty, true);
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, [check] { check(0); });
    connect(reply, &QNetworkReply::downloadProgress, reply, [check](qint64 received, qint64) { check(received); });
    return reply;
}

QNetworkReply *KTNetworkGateway::get(QNetworkRequest request, qint64 replyLimit)
{
    prepare(request);
    return watch(manager()->get(request), replyLimit);
}

QNetworkReply *KTNetworkGateway::head(QNetworkRequest request)
{
    prepare(request);
    return manager()->head(request);
}

QNetworkReply *KTNetworkGateway::send(const QByteArray &verb, QNetworkRequest request, const QByteArray &body,
                                      qint64 replyLimit)
{
    prepare(request);
    // Qt treats its own operations better than custom verbs (a GET is sent again when a kept-alive
    // connection turns out closed; a 302 turns a POST into a GET).
    QNetworkReply *reply = nullptr;
    // A GET or DELETE with a body has no Qt method that carries it, so it goes out as a custom
    // request.
    if (verb == "GET" && body.isEmpty())
        reply = manager()->get(request);
    else if (verb == "POST")
        reply = manager()->post(request, body);
    else if (verb == "PUT")
        reply = manager()->put(request, body);
    else if (verb == "DELETE" && body.isEmpty())
        reply = manager()->deleteResource(request);
    else
        reply = manager()->sendCustomRequest(request, verb, body);
    return watch(reply, replyLimit);
}

QNetworkReply *KTNetworkGateway::send(const QByteArray &verb, QNetworkRequest request, QHttpMultiPart *multipart,
                                      qint64 replyLimit)
{
    prepare(request);
    QNetworkReply *reply = verb == "POST" ? manager()->post(request, multipart)
        : verb == "PUT"                   ? manager()->put(request, multipart)
                                          : manager()->sendCustomRequest(request, verb, multipart);
    multipart->setParent(reply);
    return watch(reply, replyLimit);
}

bool KTNetworkGateway::replyTooLarge(const QNetworkReply *reply)
{
    return reply && reply->property(kTooLargeProperty).toBool();
}

bool KTNetworkGateway::succeeded(const QNetworkReply *reply)
{
    // A reply with no HTTP status, as when the connection fails before headers, reads 0 and fails
    // the 2xx test.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return reply->error() == QNetworkReply::NoError && !replyTooLarge(reply) && status >= 200 && status < 300;
}

void KTNetworkGateway::abortWith(QNetworkReply *reply, QObject *owner)
{
    if (!reply || !owner)
        return;
    // The reply is the context, so the connection drops if the reply is deleted first; disconnect
    // keeps the abort's finished and error signals from reaching the gone owner.
    connect(owner, &QObject::destroyed, reply, [reply] {
        reply->disconnect();
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    });
}
