#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <optional>

namespace fake {

// The signalling wire format: every message is a 2-byte big-endian payload length followed
// by the payload, compact UTF-8 JSON text. An instance splits a byte
// stream into payloads, keeping a partial frame until the rest arrives.
class Framing {
public:
    static constexpr qsizetype kMaxPayload = 0xFFFF;

    // The JSON text as the wire carries it: no whitespace between tokens; spaces inside
    // string values stay (a name of two words keeps its space).
    static QByteArray compact(const QJsonObject &message);
    // A whole frame for a message; empty when the text would not fit the 16-bit length
    // (cutting the length to its low 16 bits would corrupt the stream).
    static QByteArray encode(const QJsonObject &message);
    // A frame around any payload (tests use it to send what a client must drop); empty when too long.
    static QByteArray frame(const QByteArray &payload);
    // A payload read as a message: non-empty UTF-8 text holding a JSON object.
    static std::optional<QJsonObject> decode(const QByteArray &payload);

    // Adds bytes read from the connection and returns the payloads completed by them, in order.
    QList<QByteArray> feed(const QByteArray &bytes);
    // Bytes of an incomplete frame still waiting for the rest.
    qsizetype pending() const { return m_buffer.size(); }
    void clear() { m_buffer.clear(); }

private:
    QByteArray m_buffer;
};

} // namespace fake
