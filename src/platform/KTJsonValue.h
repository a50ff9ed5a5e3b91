#pragma once

#include <QJsonValue>
#include <QString>
#include <QVariant>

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

} // namespace KTJsonValue
