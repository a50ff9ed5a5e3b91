#pragma once

#include <QString>

// Interface texts by key, from the string table of the current interface language
// (resources/strings/<folder>/Localizable.json). A key missing from the table yields the key.
QString KTLocalizedString(const QString &key);

// The application's string tables: <root>/<folder>/<table>.json, one flat JSON object of
// key -> text per language folder ("zh-Hans", "ja", "en"), read once and kept.
//
// A lookup answers from the folder of KTLanguageManager's current language. A language value
// outside 0..2 has no folder of its own; it reads the folder that the system-language rule
// gives for the system's first preferred language. When the chosen folder is missing, the
// ordinary lookup answers: the folder of the first system preferred language that has one,
// else "en".
class KTBundle {
public:
    // Folder the next lookup reads ("ja"); empty when not even the ordinary lookup has one.
    static QString languageBundle();
    // The text of `key` from `table` ("Localizable" when empty) of the current language's
    // folder; when the key is missing, `value` if it is not empty, else the key.
    static QString localizedStringForKey(const QString &key, const QString &value = {},
                                         const QString &table = {});

    // Where the language folders live; ":/strings" unless a test points elsewhere.
    static QString resourceRoot();
    static void setResourceRoot(const QString &root);
    // Forgets every table read so far; the next lookup reads the files again.
    static void clearCache();
};
