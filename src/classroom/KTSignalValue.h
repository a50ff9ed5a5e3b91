#pragma once

#include "platform/KTJsonValue.h"

// Readers for the fields of class events: the server writes ids, counts, times and instruct
// codes as JSON numbers in some events and as decimal text in others.
namespace KTSignalValue {

// Read like every other integer from the servers (KTJsonValue::readInteger); a value that is
// no number reads as 0, which matches no instruct code and no member.
inline qint64 toInt64(const QJsonValue &value)
{
    return KTJsonValue::toInt64(value);
}

} // namespace KTSignalValue
