#include "KTPreferences.h"

#include "KTSettings.h"

#include <QSettings>

KTPreferences &KTPreferences::sharedInstance()
{
    static KTPreferences prefs;
    return prefs;
}

QString KTPreferences::filePath()
{
    return KTSettings::configDirectory() + QStringLiteral("/preferences.ini");
}

// A QSettings is opened per call: the file path follows XDG_CONFIG_HOME at the time of the call,
// and every write reaches the disk before the call returns.
QVariant KTPreferences::value(const QString &key, const QVariant &fallback) const
{
    QSettings s(filePath(), QSettings::IniFormat);
    return s.value(key, fallback);
}

bool KTPreferences::contains(const QString &key) const
{
    QSettings s(filePath(), QSettings::IniFormat);
    return s.contains(key);
}

void KTPreferences::setValue(const QString &key, const QVariant &value)
{
    QSettings s(filePath(), QSettings::IniFormat);
    s.setValue(key, value);
    s.sync();
}

void KTPreferences::remove(const QString &key)
{
    QSettings s(filePath(), QSettings::IniFormat);
    s.remove(key);
    s.sync();
}
