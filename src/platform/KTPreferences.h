#pragma once

#include <QString>
#include <QVariant>

// The user's preferences ("user_id", "account", "language"), kept in
// $XDG_CONFIG_HOME/harborvale/preferences.ini and written through at once.
class KTPreferences {
public:
    static KTPreferences &sharedInstance();

    QVariant value(const QString &key, const QVariant &fallback = {}) const;
    bool contains(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);

    static QString filePath();
};
