#pragma once

#include <QJsonValue>
#include <QString>

#include <cmath>
#include <limits>

// Readers for the fields of class events: the server writes ids, counts, times and instruct
// codes as JSON numbers in some events and as decimal text in others.
namespace KTSignalValue {

// A number (fraction dropped) or decimal text as a 64-bit integer; anything else, and a value
// out of range, reads as 0, which matches no instruct code and no member.
inline qint64 toInt64(const QJsonValue &value)
{
    if (value.isDouble()) {
        constexpr qint64 none = std::numeric_limits<qint64>::min();
        const qint64 exact = value.toInteger(none);
        if (exact != none)
            return exact;
        const double d = value.toDouble();
        return std::isfinite(d) && std::fabs(d) < 9.2e18 ? qint64(d) : 0;
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    return 0;
}

} // namespace KTSignalValue
