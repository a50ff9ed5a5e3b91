/*
 * Tests how KTLanguageManager picks the interface language and how KTBundle turns a key into text
 * from the matching folder's Localizable.json. The language comes from the stored "language"
 * preference or, when none is usable, from a system-language list that the tests inject. newRun
 * clears the bundle's table cache and resets the manager, which stands for the next program start.
 * init restores the shipped ":/strings" root, an en-US system and no preference before each test.
 * makeRoot writes temporary tables so that tests control which folders exist and what they say.
 */
#include "HvTest.h"
#include "platform/KTPreferences.h"
#include "shell/KTBundle.h"
#include "shell/KTLanguageManager.h"

#include <QJsonDocument>
#include <QJsonObject>

class TestLanguage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    static void useSystemLanguages(const QStringList &codes)
    {
        // The list is copied into the provider; cleanupTestCase removes the provider again so the
        // real system query applies afterwards.
        KTLanguageManager::setSystemLanguagesProvider([codes] { return codes; });
    }

    static void newRun()
    {
        // Both steps are needed: without clearing the cache a new run would still answer from
        // tables read before, and without the reset the language resolved earlier would be kept.
        KTBundle::clearCache();
        KTLanguageManager::sharedInstance().resetForTesting();
    }

    // A resource root of our own: folder -> table, written as Localizable.json.
    QString makeRoot(const QString &name, const QMap<QString, QByteArray> &tables)
    {
        const QString root = m_dir.path() + QLatin1Char('/') + name;
        // Calling it again with the same name rewrites the files in place, which tablesAreReadOnce
        // uses to change a table after it was read. A failed write aborts the whole test program.
        for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
            QDir().mkpath(root + QLatin1Char('/') + it.key());
            QFile file(root + QLatin1Char('/') + it.key() + QStringLiteral("/Localizable.json"));
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot write a table");
            file.write(it.value());
        }
        return root;
    }

    static QByteArray table(const QString &greeting)
    {
        // Each table holds only the key HELLO, so a lookup of HELLO shows which file answered.
        return QJsonDocument(QJsonObject{{QStringLiteral("HELLO"), greeting}}).toJson();
    }

private slots:
    void init()
    {
        // With the preference removed, every test starts by following the system.
        KTPreferences::sharedInstance().remove(QStringLiteral("language"));
        KTBundle::setResourceRoot(QStringLiteral(":/strings"));
        useSystemLanguages({QStringLiteral("en-US")});
        newRun();
    }

    void cleanupTestCase()
    {
        KTLanguageManager::setSystemLanguagesProvider(nullptr);
    }

    void followsTheSystem_data()
    {
        // The rows show the rule: any Chinese code, Traditional or Simplified, gives 0; ja-JP
        // gives 1; anything else, or an empty list, gives English, 2. Only the first system entry
        // counts: en-GB before ja-JP and fr-FR before ja-JP both end at 2.
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<uint>("language");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("en-GB") << QStringList{"en-GB", "ja-JP"} << 2u << "Cancel";
        QTest::newRow("zh-Hant-TW") << QStringList{"zh-Hant-TW"} << 0u << "取消";
        QTest::newRow("zh-Hans-CN") << QStringList{"zh-Hans-CN"} << 0u << "取消";
        // As Qt reports Chinese locales: the script is left out.
        QTest::newRow("zh-CN") << QStringList{"zh-CN", "zh-Hans-CN", "zh"} << 0u << "取消";
        QTest::newRow("zh-TW") << QStringList{"zh-TW", "zh-Hant-TW"} << 0u << "取消";
        QTest::newRow("zh") << QStringList{"zh"} << 0u << "取消";
        QTest::newRow("ja-JP") << QStringList{"ja-JP", "en-US"} << 1u << "キャンセル";
        QTest::newRow("fr-FR") << QStringList{"fr-FR", "ja-JP"} << 2u << "Cancel";
        QTest::newRow("none") << QStringList{} << 2u << "Cancel";
    }
    void followsTheSystem()
    {
        QFETCH(QStringList, system);
        QFETCH(uint, language);
        QFETCH(QString, cancel);
        useSystemLanguages(system);
        newRun();
        KTLanguageManager &manager = KTLanguageManager::sharedInstance();
        QCOMPARE(manager.currentLanguage(), language);
        QCOMPARE(KTLocalizedString(QStringLiteral("CANCEL")), cancel);
        // A language taken from the system is not written back as a preference.
        QVERIFY(!KTPreferences::sharedInstance().contains(QStringLiteral("language")));

        // Resolved once and held for the run, even when the system changes its mind.
        useSystemLanguages({QStringLiteral("ja-JP")});
        QCOMPARE(manager.currentLanguage(), language);
        QCOMPARE(KTLocalizedString(QStringLiteral("CANCEL")), cancel);
    }

    void choiceIsSavedAndReadOnTheNextRun()
    {
        KTLanguageManager &manager = KTLanguageManager::sharedInstance();
        QCOMPARE(KTLocalizedString(QStringLiteral("CANCEL")), QStringLiteral("Cancel"));
        // A choice takes effect at the next lookup without a new run, switches the bundle folder
        // to ja, and is stored as the integer 1.
        manager.setCurrentLanguage(1);
        QCOMPARE(KTLocalizedString(QStringLiteral("CANCEL")), QStringLiteral("キャンセル"));
        QCOMPARE(KTBundle::languageBundle(), QStringLiteral("ja"));
        QCOMPARE(KTPreferences::sharedInstance().value(QStringLiteral("language")).toInt(), 1);

        newRun();
        // The next run reads the stored 1 back.
        QCOMPARE(manager.currentLanguage(), 1u);
        QCOMPARE(KTLocalizedString(QStringLiteral("OK")), QStringLiteral("OK"));
        manager.setCurrentLanguage(0);
        QCOMPARE(KTLocalizedString(QStringLiteral("OK")), QStringLiteral("确定"));

        // Choosing "follow the system" again is stored as such and resolved on the next run.
        manager.setCurrentLanguage(3);
        useSystemLanguages({QStringLiteral("ja-JP")});
        newRun();
        QCOMPARE(KTPreferences::sharedInstance().value(QStringLiteral("language")).toInt(), 3);
        QCOMPARE(manager.currentLanguage(), 1u);
    }

    void storedValueOutsideTheRange()
    {
        KTPreferences::sharedInstance().setValue(QStringLiteral("language"), 7);
        useSystemLanguages({QStringLiteral("ja-JP")});
        newRun();
        // An unknown stored value is kept and reported as it is, 7, rather than replaced.
        QCOMPARE(KTLanguageManager::sharedInstance().currentLanguage(), 7u);
        // No folder of its own: the system-language rule picks the table.
        QCOMPARE(KTLocalizedString(QStringLiteral("CANCEL")), QStringLiteral("キャンセル"));
        useSystemLanguages({QStringLiteral("fr-FR")});
        // Only the bundle cache is cleared here, with no manager reset: the table follows the new
        // system list while currentLanguage stays 7.
        KTBundle::clearCache();
        QCOMPARE(KTLocalizedString(QStringLiteral("CANCEL")), QStringLiteral("Cancel"));
        QCOMPARE(KTLanguageManager::sharedInstance().currentLanguage(), 7u);
    }

    void unreadableStoredValueFollowsTheSystem()
    {
        KTPreferences::sharedInstance().setValue(QStringLiteral("language"), QStringLiteral("klingon"));
        useSystemLanguages({QStringLiteral("zh-Hans-CN")});
        newRun();
        // A stored value that is not a number is treated as no preference: zh-Hans-CN gives 0.
        QCOMPARE(KTLanguageManager::sharedInstance().currentLanguage(), 0u);
    }

    void missingFolderUsesTheOrdinaryLookup()
    {
        KTBundle::setResourceRoot(makeRoot(QStringLiteral("two"), {{"en", table("Hello")}, {"ja", table("こんにちは")}}));
        KTLanguageManager::sharedInstance().setCurrentLanguage(0); // no "zh-Hans" folder here

        // The system list is walked in order until a language with a folder turns up: zh-Hant-TW
        // has none here, and ja-JP finds ja.
        useSystemLanguages({QStringLiteral("zh-Hant-TW"), QStringLiteral("ja-JP"), QStringLiteral("en-US")});
        QCOMPARE(KTLocalizedString(QStringLiteral("HELLO")), QStringLiteral("こんにちは"));
        QCOMPARE(KTBundle::languageBundle(), QStringLiteral("ja"));

        useSystemLanguages({QStringLiteral("fr-FR"), QStringLiteral("de-DE")});
        // Neither fr nor de has a folder, so the lookup falls back to en.
        QCOMPARE(KTLocalizedString(QStringLiteral("HELLO")), QStringLiteral("Hello"));

        KTBundle::setResourceRoot(makeRoot(QStringLiteral("one"), {{"ja", table("こんにちは")}}));
        // With no usable folder at all, the key itself comes back and languageBundle is empty.
        QCOMPARE(KTLocalizedString(QStringLiteral("HELLO")), QStringLiteral("HELLO"));
        QCOMPARE(KTBundle::languageBundle(), QString());
    }

    void missingKeyAnswersTheKey()
    {
        QCOMPARE(KTLocalizedString(QStringLiteral("NO_SUCH_KEY")), QStringLiteral("NO_SUCH_KEY"));
        QCOMPARE(KTBundle::localizedStringForKey(QStringLiteral("NO_SUCH_KEY"), QStringLiteral("fallback")),
                 QStringLiteral("fallback"));
        // An unknown table name also answers with the key.
        QCOMPARE(KTBundle::localizedStringForKey(QStringLiteral("OK"), {}, QStringLiteral("NoSuchTable")),
                 QStringLiteral("OK"));

        KTBundle::setResourceRoot(makeRoot(QStringLiteral("broken"), {{"en", "{ not json"}}));
        // A table that is not valid JSON answers as if the key were missing.
        QCOMPARE(KTLocalizedString(QStringLiteral("HELLO")), QStringLiteral("HELLO"));
    }

    // Each table is read on its first lookup and kept for the run, across language switches;
    // a switch takes effect with the next lookup, and a new run reads the files again.
    void tablesAreReadOnce()
    {
        const QString root = makeRoot(QStringLiteral("cached"), {{"en", table("Hello")}, {"ja", table("こんにちは")}});
        KTBundle::setResourceRoot(root);
        KTLanguageManager &manager = KTLanguageManager::sharedInstance();
        manager.setCurrentLanguage(KTLanguageManager::English);
        QCOMPARE(KTLocalizedString(QStringLiteral("HELLO")), QStringLiteral("Hello"));

        // Overwriting the file after English was read changes nothing, and a missing key does not
        // cause a re-read.
        makeRoot(QStringLiteral("cached"), {{"en", table("Howdy")}, {"ja", table("やあ")}});
        QCOMPARE(KTLocalizedString(QStringLiteral("HELLO")), QStringLiteral("Hello"));
        QCOMPARE(KTLocalizedString(QStringLiteral("NO_SUCH_KEY")), QStringLiteral("NO_SUCH_KEY"));
        // Japanese is read on its first lookup, as the file is then.
        manager.setCurrentLanguage(KTLanguageManager::Japanese);
        QCOMPARE(KTLocalizedString(QStringLiteral("HELLO")), QStringLiteral("やあ"));
        // Both tables are cached now, so this third version is not seen until newRun.
        makeRoot(QStringLiteral("cached"), {{"en", table("Hi")}, {"ja", table("おはよう")}});
        manager.setCurrentLanguage(KTLanguageManager::English);
        QCOMPARE(KTLocalizedString(QStringLiteral("HELLO")), QStringLiteral("Hello"));
        manager.setCurrentLanguage(KTLanguageManager::Japanese);
        QCOMPARE(KTLocalizedString(QStringLiteral("HELLO")), QStringLiteral("やあ"));

        newRun();
        // The new run reads the rewritten files. Japanese was the last stored choice, so it
        // answers first.
        QCOMPARE(KTLocalizedString(QStringLiteral("HELLO")), QStringLiteral("おはよう"));
        manager.setCurrentLanguage(KTLanguageManager::English);
        QCOMPARE(KTLocalizedString(QStringLiteral("HELLO")), QStringLiteral("Hi"));
    }

    // The folder each language value reads, among folders whose names differ only a little.
    void folders_data()
    {
        QTest::addColumn<uint>("language");
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<QString>("folder");
        const QStringList english{QStringLiteral("en-GB")};
        QTest::newRow("0") << 0u << english << "zh-Hans";
        QTest::newRow("1") << 1u << english << "ja";
        QTest::newRow("2") << 2u << QStringList{QStringLiteral("ja-JP")} << "en";
        QTest::newRow("3, system ja-JP") << 3u << QStringList{QStringLiteral("ja-JP")} << "ja";
        QTest::newRow("3, system zh-TW") << 3u << QStringList{QStringLiteral("zh-TW")} << "zh-Hans";
        QTest::newRow("3, system en-GB") << 3u << english << "en";
        QTest::newRow("7, system zh-Hant-TW") << 7u << QStringList{QStringLiteral("zh-Hant-TW")} << "zh-Hans";
        QTest::newRow("7, system en-GB") << 7u << english << "en";
    }
    void folders()
    {
        QFETCH(uint, language);
        QFETCH(QStringList, system);
        QFETCH(QString, folder);
        QMap<QString, QByteArray> tables;
        // Near-miss folders such as zh, zh-Hant, ja-JP and en-GB sit beside the right ones, and
        // each table names its own folder, so the lookup proves which file was read.
        for (const char *name : {"zh-Hans", "zh-Hant", "zh", "ja", "ja-JP", "en", "en-GB"})
            tables.insert(QString::fromLatin1(name), table(QStringLiteral("from ") + QString::fromLatin1(name)));
        KTBundle::setResourceRoot(makeRoot(QStringLiteral("folders"), tables));
        useSystemLanguages(system);
        KTPreferences::sharedInstance().setValue(QStringLiteral("language"), language);
        newRun();
        QCOMPARE(KTBundle::languageBundle(), folder);
        QCOMPARE(KTLocalizedString(QStringLiteral("HELLO")), QStringLiteral("from ") + folder);
        // folderForLanguage is compared only for values up to English; the follow-the-system and
        // out-of-range values resolve through the system list instead.
        if (language <= KTLanguageManager::English)
            QCOMPARE(KTLanguageManager::folderForLanguage(language), folder);

        // The client's own tables have that folder.
        KTBundle::setResourceRoot(QStringLiteral(":/strings"));
        QCOMPARE(KTBundle::languageBundle(), folder);
    }
};

HV_TEST_MAIN(TestLanguage)
#include "tst_language.moc"
