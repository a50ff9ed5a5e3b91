#pragma once

#include <QString>

// Interface texts by key, from the string table of the current interface language
// (resources/strings/<folder>/Localizable.json). A key missing from the table yields the key.
QString KTLocalizedString(const QString &key);
