#include "KTBundle.h"

#include "shell/KTLanguageManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

#include <memory>

namespace {

using StringTable = QHash<QString, QString>;

struct BundleState {
    QMutex mutex;
    QString root = QStringLiteral(":/strings");
    QHash<QString, bool> folderExists;
    QHash<QString, std::shared_ptr<const StringTable>> tables; // "<folder>/<table>"
    bool ordinaryKnown = false;
    QString ordinaryFolder;
    bool systemRuleKnown = false;
    QString systemRuleFolder;
};

BundleState &state()
{
    static BundleState s;
    return s;
}

// Caller holds the mutex.
bool hasFolder(BundleState &s, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    auto it = s.folderExists.constFind(folder);
    if (it == s.folderExists.constEnd())
        it = s.folderExists.insert(folder, QFileInfo(s.root + QLatin1Char('/') + folder).isDir());
    return it.value();
}

// The folder the platform's own language choice gives: the first preferred language that
// matches a folder (exactly, or as a longer code such as "ja-JP" for "ja"), else "en".
// Caller holds the mutex.
QString ordinaryFolder(BundleState &s)
{
    if (s.ordinaryKnown)
        return s.ordinaryFolder;
    const QStringList folders = QDir(s.root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QString found;
    for (const QString &code : KTLanguageManager::systemLanguages()) {
        for (const QString &folder : folders) {
            if (code == folder || code.startsWith(folder + QLatin1Char('-'))) {
                found = folder;
                break;
            }
        }
        if (!found.isEmpty())
            break;
    }
    if (found.isEmpty() && hasFolder(s, QStringLiteral("en")))
        found = QStringLiteral("en");
    s.ordinaryKnown = true;
    s.ordinaryFolder = found;
    return found;
}

// Caller holds the mutex.
std::shared_ptr<const StringTable> tableOf(BundleState &s, const QString &folder, const QString &table)
{
    const QString name = table.isEmpty() ? QStringLiteral("Localizable") : table;
    const QString cacheKey = folder + QLatin1Char('/') + name;
    if (auto cached = s.tables.value(cacheKey))
        return cached;
    auto strings = std::make_shared<StringTable>();
    QFile file(s.root + QLatin1Char('/') + cacheKey + QStringLiteral(".json"));
    if (file.open(QIODevice::ReadOnly)) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error == QJsonParseError::NoError && doc.isObject()) {
            const QJsonObject object = doc.object();
            for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
                if (it.value().isString())
                    strings->insert(it.key(), it.value().toString());
            }
        }
    }
    s.tables.insert(cacheKey, strings);
    return strings;
}

// Caller holds the mutex.
QString folderForLookup(BundleState &s)
{
    KTLanguageManager &manager = KTLanguageManager::sharedInstance();
    const uint language = manager.currentLanguage();
    QString folder = KTLanguageManager::folderForLanguage(language);
    if (folder.isEmpty()) {
        if (!s.systemRuleKnown) {
            const QStringList preferred = KTLanguageManager::systemLanguages();
            s.systemRuleFolder = KTLanguageManager::folderForLanguage(KTLanguageManager::languageForSystemLanguage(
                preferred.isEmpty() ? QString() : preferred.first()));
            s.systemRuleKnown = true;
        }
        folder = s.systemRuleFolder;
    }
    return hasFolder(s, folder) ? folder : ordinaryFolder(s);
}

} // namespace

QString KTBundle::languageBundle()
{
    BundleState &s = state();
    QMutexLocker lock(&s.mutex);
    return folderForLookup(s);
}

QString KTBundle::localizedStringForKey(const QString &key, const QString &value, const QString &table)
{
    BundleState &s = state();
    QMutexLocker lock(&s.mutex);
    const QString folder = folderForLookup(s);
    if (!folder.isEmpty()) {
        const auto strings = tableOf(s, folder, table);
        const auto it = strings->constFind(key);
        if (it != strings->constEnd())
            return it.value();
    }
    return value.isEmpty() ? key : value;
}

QString KTBundle::resourceRoot()
{
    BundleState &s = state();
    QMutexLocker lock(&s.mutex);
    return s.root;
}

void KTBundle::setResourceRoot(const QString &root)
{
    BundleState &s = state();
    QMutexLocker lock(&s.mutex);
    s.root = root;
    s.folderExists.clear();
    s.tables.clear();
    s.ordinaryKnown = false;
    s.systemRuleKnown = false;
}

void KTBundle::clearCache()
{
    setResourceRoot(resourceRoot());
}

QString KTLocalizedString(const QString &key)
{
    return KTBundle::localizedStringForKey(key);
}
