#include "KTUpdateCheckResult.h"

#include <QJsonValue>

namespace {

// The server has sent "code" as a number and as text.
int codeOf(const QJsonValue &value)
{
    if (value.isDouble())
        return int(value.toDouble());
    if (value.isString()) {
        bool ok = false;
        const int code = value.toString().trimmed().toInt(&ok);
        return ok ? code : 0;
    }
    return 0;
}

QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return value.toVariant().toString();
    return {};
}

bool flagOf(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (value.isString()) {
        const QString t = value.toString().trimmed().toLower();
        return t == QLatin1String("true") || t == QLatin1String("1");
    }
    return false;
}

} // namespace

QUrl KTUpdateCheckResult::launchUrlFromText(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QString decoded = QUrl::fromPercentEncoding(text.toUtf8());
    const QUrl url(decoded, QUrl::TolerantMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return {};
    return url;
}

KTUpdateCheckResult KTUpdateCheckResult::fromReply(const QJsonObject &reply)
{
    KTUpdateCheckResult r;
    r.code = codeOf(reply.value(QLatin1String("code")));
    r.answered = r.code == 200;
    if (!r.answered)
        return r;
    const QJsonObject result = reply.value(QLatin1String("result")).toObject();
    r.versionName = textOf(result.value(QLatin1String("versionName")));
    r.description = textOf(result.value(QLatin1String("description")));
    r.macUpdateUrl = textOf(result.value(QLatin1String("macUpdateUrl")));
    r.isLatest = flagOf(result.value(QLatin1String("isLatest")));
    r.isMandatory = flagOf(result.value(QLatin1String("isMandatory")));
    return r;
}
