/*
 * Reads reply bodies into plain values: the REST envelope's code, data and msg, or the upload
 * server's whole JSON answer. Both parse the bytes and give an empty result for an empty or
 * unparsable body.
 */
#include "KTReplyDecoding.h"

#include "platform/KTJsonValue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace KTReplyDecoding {

Envelope envelope(const QByteArray &body)
{
    Envelope out;
    if (body.isEmpty())
        return out;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // On any parse error `decoded` stays false, which tells an unreadable body apart from a
    // readable reply whose code is not 1.
    if (error.error != QJsonParseError::NoError)
        return out;
    out.decoded = true;
    // For a document that is not an object this is an empty object, so `code`, `data` and `msg`
    // are all read from missing keys.
    const QJsonObject object = doc.object();
    out.succeeded = KTJsonValue::toInt(object.value(QLatin1String("code"))) == 1;
    out.data = object.value(QLatin1String("data"));
    out.message = KTJsonValue::toText(object.value(QLatin1String("msg")));
    return out;
}

std::optional<QJsonValue> uploadReply(const QByteArray &body)
{
    if (body.isEmpty())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    // Wraps the top-level container itself, so callers get the object or the array with nothing
    // taken out of it.
    return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
}

} // namespace KTReplyDecoding
