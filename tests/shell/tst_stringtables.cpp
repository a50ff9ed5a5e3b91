/*
 * Checks the localized string tables under :/strings: each of the zh-Hans, ja and en
 * Localizable.json files must parse to a JSON object, hold only non-blank string texts, name each
 * key once and have the same key set as en. It also scans the source tree for literal
 * KTLocalizedString keys, adds a fixed list of shell keys, and requires each of them in every
 * table. initTestCase stores the parsed tables in m_tables for the later tests, while eachKeyOnce
 * reads the raw files again because parsing would hide duplicates.
 */
#include "HvTest.h"

#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

// Every language holds the same keys, and every key the code looks up is in all of them.
class TestStringTables : public QObject {
    Q_OBJECT

    const QStringList m_folders = {QStringLiteral("zh-Hans"), QStringLiteral("ja"), QStringLiteral("en")};
    // Parsed table per folder name, filled by initTestCase; a folder that failed to load is
    // absent, so value() yields an empty object.
    QMap<QString, QJsonObject> m_tables;

    static QSet<QString> keysOf(const QJsonObject &object)
    {
        const QStringList keys = object.keys();
        return QSet<QString>(keys.cbegin(), keys.cend());
    }

    // Keys that appear as literal arguments of KTLocalizedString in `text`.
    static QSet<QString> keysUsedIn(const QString &text)
    {
        // Matches KTLocalizedString( followed by an optional QStringLiteral(, QLatin1String(,
        // QLatin1StringView(, QString(, QString::fromUtf8( or u prefix, then captures a quoted key
        // holding no quote or backslash; a key passed as a variable, as in KTLocalizedString(key),
        // is not matched and has to be listed by hand.
        static const QRegularExpression call(QStringLiteral(
            "KTLocalizedString\\s*\\(\\s*"
            "(?:QStringLiteral\\s*\\(\\s*|QLatin1String(?:View)?\\s*\\(\\s*|QString(?:::fromUtf8)?\\s*\\(\\s*|u)?"
            "\"([^\"\\\\]+)\""));
        QSet<QString> keys;
        for (auto it = call.globalMatch(text); it.hasNext();)
            keys.insert(it.next().captured(1));
        return keys;
    }

    // An empty or wrong result fails the isDir check in keysUsedByTheCodeExist rather than letting
    // the scan find nothing.
    QString sourceDir() const { return QFINDTESTDATA("../../src"); }

private slots:
    void initTestCase()
    {
        for (const QString &folder : m_folders) {
            QFile file(QStringLiteral(":/strings/%1/Localizable.json").arg(folder));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
            QVERIFY2(error.error == QJsonParseError::NoError,
                     qPrintable(folder + QStringLiteral(": ") + error.errorString()));
            QVERIFY2(doc.isObject(), qPrintable(folder));
            m_tables.insert(folder, doc.object());
        }
    }

    void textsAreNonEmptyStrings()
    {
        for (const QString &folder : m_folders) {
            const QJsonObject table = m_tables.value(folder);
            for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
                // A text made only of whitespace counts as empty.
                QVERIFY2(it.value().isString() && !it.value().toString().trimmed().isEmpty(),
                         qPrintable(folder + QStringLiteral(": ") + it.key()));
            }
        }
    }

    // A JSON reader keeps one of two equal keys silently, so a table that names a key twice
    // shows whichever text came last; merged tables must name each key once.
    void eachKeyOnce()
    {
        // Takes a key wherever a line starts with a quoted string followed by a colon, so only
        // keys that begin a line are seen.
        static const QRegularExpression keyLine(QStringLiteral("^\\s*\"([^\"\\\\]+)\"\\s*:"),
                                                QRegularExpression::MultilineOption);
        for (const QString &folder : m_folders) {
            QFile file(QStringLiteral(":/strings/%1/Localizable.json").arg(folder));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            QSet<QString> seen;
            QStringList twice;
            for (auto it = keyLine.globalMatch(text); it.hasNext();) {
                const QString key = it.next().captured(1);
                if (seen.contains(key))
                    twice.append(key);
                seen.insert(key);
            }
            QVERIFY2(twice.isEmpty(), qPrintable(folder + QStringLiteral(" names twice: ") + twice.join(u", ")));
        }
    }

    // en is the reference; comparing both ways names keys a language lacks and keys only it has,
    // sorted so the message stays stable.
    void sameKeysInEveryLanguage()
    {
        const QSet<QString> reference = keysOf(m_tables.value(QStringLiteral("en")));
        for (const QString &folder : m_folders) {
            const QSet<QString> keys = keysOf(m_tables.value(folder));
            QStringList missing = (reference - keys).values();
            QStringList extra = (keys - reference).values();
            missing.sort();
            extra.sort();
            QVERIFY2(missing.isEmpty() && extra.isEmpty(),
                     qPrintable(QStringLiteral("%1 lacks [%2], has only it [%3]")
                                    .arg(folder, missing.join(u", "), extra.join(u", "))));
        }
    }

    // One example of each supported form; the last line passes a variable and must yield nothing.
    void scannerFindsTheKeyForms()
    {
        const QSet<QString> found = keysUsedIn(QStringLiteral(
            "a(KTLocalizedString(QStringLiteral(\"ONE\")));\n"
            "b = KTLocalizedString(\"TWO\");\n"
            "c = KTLocalizedString( QLatin1String(\"THREE\") );\n"
            "d = KTLocalizedString(u\"FOUR\"_s);\n"
            "e = KTLocalizedString(key);\n"));
        QCOMPARE(found, (QSet<QString>{"ONE", "TWO", "THREE", "FOUR"}));
    }

    void keysUsedByTheCodeExist()
    {
        const QString root = sourceDir();
        QVERIFY2(QFileInfo(root).isDir(), "source folder not found");
        // The shell's own keys, some of which are built from a table rather than a literal.
        QMap<QString, QString> used; // key -> file that uses it
        // Listed by hand because the scanner cannot see keys that are not literals.
        for (const char *key : {"NETWORK_ABNORMAL", "OK", "CANCEL", "ABOUT", "HIDE", "HIDE_OTHER",
                                "SHOW_ALL", "QUIT", "EDIT", "UNDO", "REDO", "CUT", "COPY", "PASTE",
                                "DELETE", "SELECT_ALL", "WINDOW", "MINIMIZE", "ZOOM", "CLOSE_WINDOW",
                                "ENTER_FULL_SCREEN", "BRING_ALL_WINDOW_FRONT"})
            used.insert(QString::fromLatin1(key), QStringLiteral("(shell)"));
        QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            // A key used in several files keeps the last file visited; the file only serves the
            // failure message.
            for (const QString &key : keysUsedIn(QString::fromUtf8(file.readAll())))
                used.insert(key, QDir(root).relativeFilePath(path));
        }
        QStringList problems;
        for (auto k = used.cbegin(); k != used.cend(); ++k) {
            for (const QString &folder : m_folders) {
                if (!m_tables.value(folder).contains(k.key()))
                    problems << QStringLiteral("%1 (%2) missing in %3").arg(k.key(), k.value(), folder);
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"; ")));
    }
};

HV_TEST_MAIN(TestStringTables)
#include "tst_stringtables.moc"
