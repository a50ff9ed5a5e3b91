// The upload server's reply, handed whole to the homework that uploaded.
#include "shell/KTReplyDecoding.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QJsonValue> reply = KTReplyDecoding::uploadReply(body);
    if (reply && !reply->isObject() && !reply->isArray())
        __builtin_trap(); // the caller reads an object or an array
    // What the homework reads of it: the stored addresses.
    if (reply && reply->isObject()) {
        for (const QJsonValue &file : reply->toObject().value(QLatin1String("result")).toArray())
            (void)file.toObject().value(QLatin1String("CloudUrl")).toString();
    }
    return 0;
}
