/*
 * Resolves and stores the interface language. The held value is read from KTPreferences on first
 * use. A follow-system value is replaced by the system-language rule on the first
 * currentLanguage() call, and setCurrentLanguage() writes the preference at once. System languages
 * come from QLocale or from a replaceable provider, with Chinese codes given their script.
 */
#include "KTLanguageManager.h"

#include "platform/KTPreferences.h"
#include "shell/KTBundle.h"

#include <QLocale>

namespace {

const QString kLanguageKey = QStringLiteral("language");

std::function<QStringList()> &provider()
{
    static std::function<QStringList()> p;
    return p;
}

// Qt lists "zh-CN" before "zh-Hans-CN"; the rule looks for the script, so name it.
QString withChineseScript(const QString &code)
{
    QStringList parts = code.split(QLatin1Char('-'));
    // Non-Chinese codes, and codes that already carry a four-letter script such as "zh-Hant-TW",
    // pass through unchanged.
    if (parts.first() != QLatin1String("zh") || (parts.size() > 1 && parts.at(1).size() == 4))
        return code;
    // For example, "zh-CN" has the script Hans and becomes "zh-Hans-CN".
    const QString script = QLocale::scriptToCode(QLocale(code).script());
    if (script.isEmpty())
        return code;
    parts.insert(1, script);
    return parts.join(QLatin1Char('-'));
}

} // namespace

KTLanguageManager &KTLanguageManager::sharedInstance()
{
    static KTLanguageManager manager;
    return manager;
}

KTLanguageManager::KTLanguageManager()
    : m_language(storedLanguage())
{
}

uint KTLanguageManager::storedLanguage()
{
    const QVariant stored = KTPreferences::sharedInstance().value(kLanguageKey);
    if (!stored.isValid())
        return FollowSystem;
    bool ok = false;
    const qlonglong value = stored.toLongLong(&ok);
    // A stored value that is not an integer reads as follow system.
    return ok ? static_cast<uint>(value) : uint(FollowSystem);
}

uint KTLanguageManager::currentLanguage()
{
    if (m_language == FollowSystem) {
        const QStringList preferred = systemLanguages();
        // When the system reports no language, the empty code falls through to English.
        m_language = languageForSystemLanguage(preferred.isEmpty() ? QString() : preferred.first());
    }
    return m_language;
}

void KTLanguageManager::setCurrentLanguage(uint language)
{
    m_language = language;
    KTPreferences::sharedInstance().setValue(kLanguageKey, language);
}

QStringList KTLanguageManager::systemLanguages()
{
    const QStringList reported = provider() ? provider()() : QLocale::system().uiLanguages();
    QStringList codes;
    codes.reserve(reported.size());
    for (const QString &code : reported)
        codes.append(withChineseScript(code));
    return codes;
}

void KTLanguageManager::setSystemLanguagesProvider(std::function<QStringList()> p)
{
    provider() = std::move(p);
    // Cached string tables are dropped, so the next lookup reads them again under the new
    // provider.
    KTBundle::clearCache();
}

uint KTLanguageManager::languageForSystemLanguage(const QString &code)
{
    // Order matters here: "en" is tested first, so any code that contains it gives English before
    // the Chinese or Japanese tests are reached.
    if (code.contains(QLatin1String("en")))
        return English;
    if (code.contains(QLatin1String("zh-Han")))
        return SimplifiedChinese;
    if (code.contains(QLatin1String("ja")))
        return Japanese;
    return English;
}

QString KTLanguageManager::folderForLanguage(uint language)
{
    switch (language) {
    case SimplifiedChinese:
        return QStringLiteral("zh-Hans");
    case Japanese:
        return QStringLiteral("ja");
    case English:
        return QStringLiteral("en");
    default:
        return {};
    }
}

void KTLanguageManager::resetForTesting()
{
    m_language = storedLanguage();
}
