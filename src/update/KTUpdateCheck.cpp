/*
 * Builds the update-check address from the settings, fetches it through the shared network gateway
 * and turns the reply into a KTUpdateCheckResult for one of two callbacks. The transfer time-out
 * is one process-wide value that tests can change.
 */
#include "KTUpdateCheck.h"

#include "platform/KTNetworkGateway.h"
#include "platform/KTSettings.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace {

int &timeoutMs()
{
    // One value for every check. setTimeoutForTesting writes it, and zero or a negative value
    // restores the default.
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
    // The multi-argument arg() fills all four placeholders in one pass, so a '%' inside a setting
    // is not read as another placeholder.
    const QString text = QStringLiteral("%1%2?versionNum=%3&appCode=%4")
                             .arg(settings.updateBaseUrl.toString(), QStringLiteral("/api/v2/appVersion/check"),
                                  settings.version, settings.appCode);
    return QUrl(text, QUrl::TolerantMode);
}

void KTUpdateCheck::send(QObject *context, std::function<void(const KTUpdateCheckResult &)> onAnswer,
                         std::function<void()> onFailure)
{
    QNetworkRequest request(requestUrl());
    request.setTransferTimeout(timeout());
    QNetworkReply *reply = KTNetworkGateway::sharedInstance().get(request);
    QPointer<QObject> guard(context);
    // A null context means the callbacks always run. A non-null context that has been destroyed by
    // the time the reply finishes makes the lambda return without calling either one.
    const bool hasContext = context != nullptr;
    KTNetworkGateway::abortWith(reply, context);
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, guard, hasContext, onAnswer = std::move(onAnswer),
                      onFailure = std::move(onFailure)] {
                         // Scheduled first so the reply is freed on every path, the early return
                         // included.
                         reply->deleteLater();
                         if (hasContext && !guard)
                             return;
                         std::optional<KTUpdateCheckResult> result;
                         // The body is read only after a successful transfer; an empty result
                         // sends the call to onFailure.
                         if (KTNetworkGateway::succeeded(reply))
                             result = KTUpdateCheckResult::fromBody(reply->readAll());
                         if (result) {
                             if (onAnswer)
                                 onAnswer(*result);
                         } else if (onFailure) {
                             onFailure();
                         }
                     });
}
