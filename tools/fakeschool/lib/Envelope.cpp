/*
 * Builds the REST service's replies, each a compact JSON body {"code","data","msg"}, and parses
 * request input. ok and fail both answer HTTP 200 and differ only in "code" and "data".
 * unauthorized, notFound and unsupportedMediaType put the same number in the HTTP status and in
 * "code". readObject and readId leave their output untouched whenever they return false.
 */
#include "Envelope.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace fake {

QJsonObject Envelope::body(int code, const QJsonValue &data, const QString &msg)
{
    return QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("data"), data}, {QStringLiteral("msg"), msg}};
}

static HttpResponse reply(const QJsonObject &body, int status)
{
    return HttpResponse::json(QJsonDocument(body).toJson(QJsonDocument::Compact), status);
}

HttpResponse Envelope::ok(const QJsonValue &data, const QString &msg)
{
    return reply(body(kSuccess, data, msg), 200);
}

HttpResponse Envelope::fail(const QString &msg, int code)
{
    // The failure code travels only in the body; the HTTP status stays 200 and "data" is null.
    return reply(body(code, QJsonValue::Null, msg), 200);
}

HttpResponse Envelope::unauthorized(const QString &msg)
{
    return reply(body(401, QJsonValue::Null, msg), 401);
}

HttpResponse Envelope::notFound(const QString &msg)
{
    return reply(body(404, QJsonValue::Null, msg), 404);
}

HttpResponse Envelope::unsupportedMediaType()
{
    return reply(body(415, QJsonValue::Null, QStringLiteral("Content-Type must be application/json")), 415);
}

bool Envelope::readObject(const HttpRequest &request, QJsonObject *object)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
    // Malformed JSON and well-formed non-objects, such as an array, are both rejected.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    *object = doc.object();
    return true;
}

bool Envelope::readId(const QJsonValue &value, qint64 *id)
{
    if (value.isString())
        return readId(value.toString(), id);
    if (value.isDouble()) {
        const double d = value.toDouble();
        const qint64 i = value.toInteger();
        // Only integral numbers pass: 42.0 gives 42, while 42.5 makes the round-trip comparison
        // differ and returns false.
        if (double(i) != d)
            return false;
        *id = i;
        return true;
    }
    return false;
}

bool Envelope::readId(const QString &text, qint64 *id)
{
    bool ok = false;
    // Surrounding spaces are trimmed and a sign is accepted, so " -7 " gives -7; "4a" fails.
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (ok)
        *id = v;
    return ok;
}

} // namespace fake
