#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <optional>

// What the bodies of the REST service's and the upload server's replies hold, read from the
// bytes alone (no request, no network state), so that any body a server may send can be
// tried on them.
namespace KTReplyDecoding {

// The REST service's envelope {"code", "data", "msg"}.
struct Envelope {
    // The body is non-empty JSON text. A body that is JSON but no object has no "code".
    bool decoded = false;
    // "code" reads as 1: `data` is the answer.
    bool succeeded = false;
    QJsonValue data;
    // "msg" as text (a number as its digits); a null string when there is none.
    QString message;
};
Envelope envelope(const QByteArray &body);

// The upload server's answer: the whole reply, an object or an array; none for an empty or
// unreadable body.
std::optional<QJsonValue> uploadReply(const QByteArray &body);

} // namespace KTReplyDecoding
