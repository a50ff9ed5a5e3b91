#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

// Lenient readers for single reply values: the servers send numbers as text and flags as
// numbers in some replies.
namespace KTJsonValue {

namespace detail {

template<class T>
T clampInteger(qint64 n)
{
    using Limits = std::numeric_limits<T>;
    if (std::cmp_less(n, Limits::min()))
        return Limits::min();
    if (std::cmp_greater(n, Limits::max()))
        return Limits::max();
    return static_cast<T>(n);
}

template<class T>
std::optional<T> integerFromDouble(double d)
{
    using Limits = std::numeric_limits<T>;
    if (std::isnan(d))
        return std::nullopt;
    // The lower end is exact as a double; the upper end of a 64-bit type rounds up to the next
    // power of two, so everything below it fits.
    if (d <= static_cast<double>(Limits::min()))
        return Limits::min();
    if (d >= static_cast<double>(Limits::max()))
        return Limits::max();
    return static_cast<T>(d);
}

} // namespace detail

// The one reader of integers from the servers, which send ids, counts and codes as JSON numbers
// in some replies and as text in others: a number (fraction cut toward zero), a text of a number
// ("10001", " 7 ", "10001.0", "1e3") or a flag (1/0), as T. A value beyond T's range gives the
// nearest end of it. Anything else (null, missing, an object, "abc", "nan") gives no integer.
template<class T>
std::optional<T> readInteger(const QJsonValue &value)
{
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>, "an integer type");
    switch (value.type()) {
    case QJsonValue::Double: {
        // Integers beyond double precision (ids) arrive exact; a double would round them.
        constexpr qint64 none = std::numeric_limits<qint64>::min();
        const qint64 exact = value.toInteger(none);
        if (exact != none)
            return detail::clampInteger<T>(exact);
        return detail::integerFromDouble<T>(value.toDouble());
    }
    case QJsonValue::String: {
        const QString text = value.toString().trimmed();
        bool ok = false;
        const qint64 exact = text.toLongLong(&ok);
        if (ok)
            return detail::clampInteger<T>(exact);
        // QString::toDouble takes "nan" and "inf" for numbers; a number sent as text has digits.
        if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return std::nullopt;
        const double d = text.toDouble(&ok);
        // A text beyond the range of double ("1e400") is refused with the infinity of its sign.
        if (!ok && !std::isinf(d))
            return std::nullopt;
        return detail::integerFromDouble<T>(d);
    }
    case QJsonValue::Bool:
        return static_cast<T>(value.toBool() ? 1 : 0);
    default:
        return std::nullopt;
    }
}

// readInteger, with 0 for a value that gives no integer.
inline int toInt(const QJsonValue &value)
{
    return readInteger<int>(value).value_or(0);
}

inline qint64 toInt64(const QJsonValue &value)
{
    return readInteger<qint64>(value).value_or(0);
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
