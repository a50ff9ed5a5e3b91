/*
 * Turns JSON objects into length-prefixed frames on the way out, and on the way in cuts a byte
 * stream back into objects. Each payload is checked as strict UTF-8 and then parsed as a JSON
 * object. KTSignalFrameReader keeps only the unfinished tail of the stream between calls to
 * feed(). Frames that fail to decode are counted and skipped, so the reader stays in step with the
 * stream.
 */
#include "KTSignalFraming.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace KTSignalFraming {

QByteArray compact(const QJsonObject &message)
{
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

QByteArray encode(const QJsonObject &message)
{
    return frame(compact(message));
}

QByteArray frame(const QByteArray &payload)
{
    // A payload of 65535 bytes still fits. For a 300-byte payload the prefix is 0x01 0x2C, high
    // byte first.
    if (payload.size() > kMaxPayload)
        return {};
    QByteArray out;
    out.reserve(payload.size() + 2);
    out += char((payload.size() >> 8) & 0xFF);
    out += char(payload.size() & 0xFF);
    out += payload;
    return out;
}

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. Checked in place,
// since decoding into a string for the check alone would cost as much as the parse.
bool isUtf8(const char *data, qsizetype size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    const auto *end = p + size;
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        qsizetype extra = 0;
        // The narrowed second-byte ranges reject overlong and out-of-range forms. E0 80 80 fails
        // because E0 needs A0 or more, ED A0 80 (a surrogate) fails because ED allows at most 9F,
        // and F4 90 fails because it is above U+10FFFF.
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // The lead byte needs `extra` bytes after it. A lead E2 followed by only one byte, at the
        // end of the data, fails here.
        if (end - p <= extra)
            return false;
        if (p[1] < low || p[1] > high)
            return false;
        for (qsizetype i = 2; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
        }
        p += extra + 1;
    }
    return true;
}

} // namespace

std::optional<QJsonObject> decode(const char *data, qsizetype size)
{
    // A zero-length payload is rejected here, so a frame with length 0 counts as dropped.
    if (size <= 0 || !isUtf8(data, size))
        return std::nullopt;
    QJsonParseError error{};
    // fromRawData wraps the bytes without copying them; they only need to last for this parse.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromRawData(data, size), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

} // namespace KTSignalFraming

QList<QJsonObject> KTSignalFrameReader::feed(const QByteArray &bytes)
{
    QList<QJsonObject> out;
    if (m_buffer.isEmpty()) {
        // Whole frames are read straight from the new bytes; only a remainder is copied.
        const qsizetype used = readFrames(bytes.constData(), bytes.size(), &out);
        m_buffer = bytes.mid(used);
    } else {
        m_buffer += bytes;
        const qsizetype used = readFrames(m_buffer.constData(), m_buffer.size(), &out);
        m_buffer.remove(0, used);
    }
    return out;
}

qsizetype KTSignalFrameReader::readFrames(const char *data, qsizetype size, QList<QJsonObject> *out)
{
    qsizetype pos = 0;
    while (size - pos >= 2) {
        // The two length bytes are read high byte first, so 0x01 0x02 gives n = 258 and the frame
        // takes 260 bytes.
        const qsizetype n = (qsizetype(quint8(data[pos])) << 8) | quint8(data[pos + 1]);
        // A frame that is not complete stops the loop; its bytes, including a lone length byte,
        // wait for the next feed().
        if (size - pos < n + 2)
            break;
        if (auto message = KTSignalFraming::decode(data + pos + 2, n))
            out->append(std::move(*message));
        else
            ++m_dropped;
        // A frame that fails to decode is still skipped by its stated length, so the next frame
        // starts at the right byte.
        pos += n + 2;
    }
    return pos;
}
