/*
 * Turns the update server's JSON body into a KTUpdateCheckResult, reading the version fields only
 * for code 200. It also derives a launch address from the package text, which may arrive
 * percent-encoded.
 */
#include "KTUpdateCheckResult.h"

#include "platform/KTJsonValue.h"

#include <QJsonDocument>
#include <QJsonValue>

QUrl KTUpdateCheckResult::launchUrlFromText(const QString &text)
{
    if (text.isEmpty())
        return {};
    // A text whose slashes arrive as %2F is decoded first, so tolerant parsing then sees a normal
    // scheme, host and path.
    const QString decoded = QUrl::fromPercentEncoding(text.toUtf8());
    const QUrl url(decoded, QUrl::TolerantMode);
    // Only absolute addresses with a host pass, so a bare file name or a scheme without a host
    // gives an empty QUrl.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return {};
    return url;
}

KTUpdateCheckResult KTUpdateCheckResult::fromReply(const QJsonObject &reply)
{
    KTUpdateCheckResult r;
    r.code = KTJsonValue::toInt(reply.value(QLatin1String("code")));
    r.answered = r.code == 200;
    if (!r.answered)
        return r;
    const QJsonObject result = reply.value(QLatin1String("result")).toObject();
    r.versionName = KTJsonValue::toText(result.value(QLatin1String("versionName")));
    r.description = KTJsonValue::toText(result.value(QLatin1String("description")));
    r.macUpdateUrl = KTJsonValue::toText(result.value(QLatin1String("macUpdateUrl")));
    r.isLatest = KTJsonValue::toFlag(result.value(QLatin1String("isLatest")));
    r.isMandatory = KTJsonValue::toFlag(result.value(QLatin1String("isMandatory")));
    return r;
}

std::optional<KTUpdateCheckResult> KTUpdateCheckResult::fromBody(const QByteArray &body)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // A parse error, or a top level that is an array or a scalar, gives no result at all.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return fromReply(doc.object());
}
