#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>

#include <optional>

// The signalling wire format: each message is a 2-byte big-endian count of payload bytes
// followed by the payload, one JSON object in UTF-8.
namespace KTSignalFraming {

constexpr qsizetype kMaxPayload = 0xFFFF;

// The message as compact JSON. Spaces inside string values stay: a nickname of two words
// must reach the teacher as it was typed.
QByteArray compact(const QJsonObject &message);
// A whole frame for a message; empty when its text would not fit the 16-bit length (its low
// 16 bits would put every later frame out of step).
QByteArray encode(const QJsonObject &message);
// A frame around any payload; empty when too long.
QByteArray frame(const QByteArray &payload);
// A payload read as a message: non-empty UTF-8 text holding a JSON object.
std::optional<QJsonObject> decode(const char *data, qsizetype size);
inline std::optional<QJsonObject> decode(const QByteArray &payload)
{
    return decode(payload.constData(), payload.size());
}

} // namespace KTSignalFraming

// Cuts a byte stream into messages. Frames may arrive split anywhere, even between the two
// length bytes, or several in one read; a part of a frame waits for the rest. A frame whose
// payload does not decode is dropped and the stream goes on with the next one.
class KTSignalFrameReader {
public:
    // Adds bytes as they were read and returns the messages they complete, in order.
    QList<QJsonObject> feed(const QByteArray &bytes);
    // Bytes of an incomplete frame still waiting for the rest.
    qsizetype pending() const { return m_buffer.size(); }
    // Frames dropped because their payload was not a message, since the reader was made.
    qsizetype dropped() const { return m_dropped; }
    void clear() { m_buffer.clear(); }

private:
    qsizetype readFrames(const char *data, qsizetype size, QList<QJsonObject> *out);

    QByteArray m_buffer;
    qsizetype m_dropped = 0;
};
