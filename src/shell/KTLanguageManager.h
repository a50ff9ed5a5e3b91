#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The interface language: 0 simplified Chinese, 1 Japanese, 2 English, 3 follow the system.
// The choice is kept in the preference "language"; without it the client follows the system.
class KTLanguageManager {
public:
    enum : uint { SimplifiedChinese = 0, Japanese = 1, English = 2, FollowSystem = 3 };

    // Made on first use from the preference "language" (3 when absent).
    static KTLanguageManager &sharedInstance();

    // The language in effect. A held 3 is resolved once from the system's first preferred
    // language and held for the rest of the run without being saved. Any other value,
    // including one outside 0..3, is returned unchanged.
    uint currentLanguage();
    // Holds the value and saves it under "language" at once.
    void setCurrentLanguage(uint language);

    // The system's preferred languages, most preferred first, as BCP 47 codes ("en-GB",
    // "zh-Hans-CN"). Chinese codes always name their script, as the language lists of desktop
    // systems do, so that "zh-CN" reads as "zh-Hans-CN".
    static QStringList systemLanguages();
    // Replaces what the system reports (QLocale::system().uiLanguages()); an empty function
    // restores it. The reported codes still get their Chinese script named.
    static void setSystemLanguagesProvider(std::function<QStringList()> provider);

    // The system-language rule: a code containing "en" gives 2, else "zh-Han" 0, else "ja" 1,
    // anything else (and no code at all) 2.
    static uint languageForSystemLanguage(const QString &code);
    // Folder of a language's string table: "zh-Hans", "ja", "en"; empty for other values.
    static QString folderForLanguage(uint language);

    // For tests: forgets the held language and reads the preference again, as a new run would.
    void resetForTesting();

private:
    KTLanguageManager();
    static uint storedLanguage();

    uint m_language = FollowSystem;
};
