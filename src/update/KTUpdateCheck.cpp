#include "KTUpdateCheck.h"

#include "platform/KTSettings.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace {

int &timeoutMs()
{
    static int ms = KTUpdateCheck::defaultTimeoutMs;
    return ms;
}

} // namespace

int KTUpdateCheck::timeout()
{
    return timeoutMs();
}

void KTUpdateCheck::setTimeoutForTesting(int ms)
{
    timeoutMs() = ms > 0 ? ms : defaultTimeoutMs;
}

QUrl KTUpdateCheck::requestUrl()
{
    const KTSettings &settings = KTSettings::sharedInstance();
    const QString text = QStringLiteral("%1%2?versionNum=%3&appCode=%4")
                             .arg(settings.updateBaseUrl.toString(), QStringLiteral("/api/v2/appVersion/check"),
                                  settings.version, settings.appCode);
    return QUrl(text, QUrl::TolerantMode);
}

void KTUpdateCheck::send(QObject *context, std::function<void(const KTUpdateCheckResult &)> onAnswer,
                         std::function<void()> onFailure)
{
    // A client of its own for this one request; it goes away with the reply.
    auto *manager = new QNetworkAccessManager;
    QNetworkRequest request(requestUrl());
    request.setTransferTimeout(timeout());
    QNetworkReply *reply = manager->get(request);
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    if (context)
        QObject::connect(context, &QObject::destroyed, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, manager,
                     [manager, reply, guard, hasContext, onAnswer = std::move(onAnswer),
                      onFailure = std::move(onFailure)] {
                         reply->deleteLater();
                         manager->deleteLater();
                         if (hasContext && !guard)
                             return;
                         const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                         bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
                         QJsonObject object;
                         if (ok) {
                             QJsonParseError error;
                             const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll(), &error);
                             ok = error.error == QJsonParseError::NoError && doc.isObject();
                             object = doc.object();
                         }
                         if (ok) {
                             if (onAnswer)
                                 onAnswer(KTUpdateCheckResult::fromReply(object));
                         } else if (onFailure) {
                             onFailure();
                         }
                     });
}
