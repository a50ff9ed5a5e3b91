#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <cmath>

// Lenient readers for single reply values: the servers send numbers as text and flags as
// numbers in some replies.
namespace KTJsonValue {

// A number, numeric text or a flag (1/0) as an integer; anything else is 0.
inline int toInt(const QJsonValue &value)
{
    if (value.isDouble())
        return int(value.toDouble());
    if (value.isString()) {
        bool ok = false;
        const int number = value.toString().trimmed().toInt(&ok);
        return ok ? number : 0;
    }
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    return 0;
}

// Text, or a number written as text; a null string for anything else.
inline QString toText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return value.toVariant().toString();
    return {};
}

// A flag, a number (not 0) or the texts "true" and "1"; anything else is false.
inline bool toFlag(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (value.isString()) {
        const QString t = value.toString().trimmed().toLower();
        return t == QLatin1String("true") || t == QLatin1String("1");
    }
    return false;
}

// A date-time: ISO 8601 text with an optional offset ("+08:00", "+0800", "+08", "Z") and 'T'
// or a space between date and time (QDateTime reads "+0800" only through this form), or a
// number of seconds since 1970 (milliseconds when its size is 1e11 or more). Anything else is
// the invalid date-time.
inline QDateTime toDateTime(const QJsonValue &value)
{
    if (value.isString())
        return QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
    if (value.isDouble()) {
        const double n = value.toDouble();
        if (!std::isfinite(n) || std::fabs(n) > 1e16)
            return {};
        const qint64 ms = std::fabs(n) >= 1e11 ? static_cast<qint64>(n) : static_cast<qint64>(n * 1000.0);
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    }
    return {};
}

} // namespace KTJsonValue
