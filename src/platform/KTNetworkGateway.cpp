#include "KTNetworkGateway.h"

#include <QCoreApplication>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {
const char *const kTooLargeProperty = "kt_reply_too_large";
} // namespace

KTNetworkGateway &KTNetworkGateway::sharedInstance()
{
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

void KTNetworkGateway::prepare(QNetworkRequest &request)
{
    if (request.transferTimeout() <= 0)
        request.setTransferTimeout(defaultTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         request.hasRawHeader("Authorization") ? QNetworkRequest::SameOriginRedirectPolicy
                                                               : QNetworkRequest::NoLessSafeRedirectPolicy);
}

QNetworkReply *KTNetworkGateway::watch(QNetworkReply *reply, qint64 replyLimit)
{
    if (replyLimit >= 0) {
        QPointer<QNetworkReply> guard(reply);
        connect(reply, &QNetworkReply::downloadProgress, reply, [guard, replyLimit](qint64 received, qint64 total) {
            if (!guard || guard->property(kTooLargeProperty).toBool())
                return;
            if (received > replyLimit || total > replyLimit) {
                guard->setProperty(kTooLargeProperty, true);
                guard->abort();
            }
        });
    }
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
    return watch(manager()->sendCustomRequest(request, verb, body), replyLimit);
}

QNetworkReply *KTNetworkGateway::send(const QByteArray &verb, QNetworkRequest request, QHttpMultiPart *multipart,
                                      qint64 replyLimit)
{
    prepare(request);
    QNetworkReply *reply = manager()->sendCustomRequest(request, verb, multipart);
    multipart->setParent(reply);
    return watch(reply, replyLimit);
}

bool KTNetworkGateway::replyTooLarge(const QNetworkReply *reply)
{
    return reply && reply->property(kTooLargeProperty).toBool();
}
