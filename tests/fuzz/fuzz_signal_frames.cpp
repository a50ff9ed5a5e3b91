// A byte stream from the signalling server: cut into frames by the frame reader, each
// message handed to the signalling client's handler and into the classroom's event records.
// The same stream read in small pieces gives the same messages.
#include "ClassEventRecords.h"

#include "classroom/KTSignalFraming.h"
#include "classroom/KTSocketHandler.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray stream = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    KTSignalFrameReader whole;
    const QList<QJsonObject> messages = whole.feed(stream);

    // Reads of 1, 3, 7 … 511 bytes in turn: frames split in many places, even between the two
    // length bytes.
    KTSignalFrameReader pieces;
    QList<QJsonObject> pieceMessages;
    qsizetype step = 1;
    for (qsizetype at = 0; at < stream.size(); at += step, step = step < 511 ? step * 2 + 1 : 1)
        pieceMessages += pieces.feed(stream.mid(at, step));
    if (pieceMessages != messages || pieces.dropped() != whole.dropped() || pieces.pending() != whole.pending())
        __builtin_trap();

    ClassEventRecords records;
    KTSocketHandler *handler = KTSocketHandler::shareInstance();
    handler->setDelegate(&records);
    for (const QJsonObject &message : messages)
        handler->handleSignal(message);
    handler->setDelegate(nullptr);
    return 0;
}
