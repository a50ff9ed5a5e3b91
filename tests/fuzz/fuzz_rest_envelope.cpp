// The REST service's reply envelope {"code", "data", "msg"}, as every request reads it.
#include "shell/KTReplyDecoding.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const KTReplyDecoding::Envelope envelope = KTReplyDecoding::envelope(body);
    if (!envelope.decoded && (envelope.succeeded || !envelope.data.isNull() || !envelope.message.isNull()))
        __builtin_trap(); // an unreadable body carries nothing
    return 0;
}
