/*
 * Converts JSON objects to length-prefixed frames and back. encode compacts a message and then
 * frames it, and decode checks one payload. feed rebuilds payloads from arbitrary chunks of a
 * stream and keeps leftover bytes in m_buffer between calls.
 */
#include "Framing.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>

namespace fake {

QByteArray Framing::compact(const QJsonObject &message)
{
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

QByteArray Framing::encode(const QJsonObject &message)
{
    return frame(compact(message));
}

QByteArray Framing::frame(const QByteArray &payload)
{
    if (payload.size() > kMaxPayload)
        return {};
    QByteArray out;
    out.reserve(payload.size() + 2);
    // The high byte goes first: a 300-byte payload gets the prefix 0x01 0x2C.
    out += char((payload.size() >> 8) & 0xFF);
    out += char(payload.size() & 0xFF);
    out += payload;
    return out;
}

std::optional<QJsonObject> Framing::decode(const QByteArray &payload)
{
    if (payload.isEmpty())
        return std::nullopt;
    // A stateless decoder reports malformed UTF-8 through hasError instead of only replacing it,
    // so such payloads are refused.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(payload);
    if (utf8.hasError())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

QList<QByteArray> Framing::feed(const QByteArray &bytes)
{
    m_buffer += bytes;
    QList<QByteArray> out;
    qsizetype pos = 0;
    // Feeding 00 03 'a' 'b' 'c' 00 returns "abc" and leaves 1 byte pending. A zero-length frame
    // yields an empty payload, which decode refuses.
    while (m_buffer.size() - pos >= 2) {
        const qsizetype n = (qsizetype(quint8(m_buffer[pos])) << 8) | quint8(m_buffer[pos + 1]);
        if (m_buffer.size() - pos < n + 2)
            break;
        out.append(m_buffer.mid(pos + 2, n));
        pos += n + 2;
    }
    // The consumed prefix is dropped once, after the loop, so pos stays a valid offset while
    // scanning.
    m_buffer.remove(0, pos);
    return out;
}

} // namespace fake
