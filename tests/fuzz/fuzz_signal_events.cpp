// One signalling payload: decoded as a message, handed to the signalling client's handler and
// from there into the classroom's event records.
#include "ClassEventRecords.h"

#include "classroom/KTSignalFraming.h"
#include "classroom/KTSocketHandler.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<QJsonObject> message
        = KTSignalFraming::decode(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!message)
        return 0;
    ClassEventRecords records;
    KTSocketHandler *handler = KTSocketHandler::shareInstance();
    handler->setDelegate(&records);
    handler->handleSignal(*message);
    handler->setDelegate(nullptr);

    // What the client reads it can also write back in one frame, unchanged.
    const QByteArray frame = KTSignalFraming::encode(*message);
    if (!frame.isEmpty() && KTSignalFraming::decode(frame.mid(2)) != message)
        __builtin_trap();
    return 0;
}
