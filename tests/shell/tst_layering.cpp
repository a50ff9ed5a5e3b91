/*
 * Fails when a source folder of the client includes headers from a folder above it in the
 * layering. includesOf scans every .h and .cpp file under a folder, subfolders included. It
 * reports each quoted include whose first path segment is on that folder's forbidden list, and the
 * data rows give that list per folder.
 */
#include "HvTest.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The client's sources: the test runner names the project's folder.
QString sourceRoot()
{
    // If HV_SOURCE_DIR is unset this becomes just /src, which initTestCase catches by checking for
    // the platform folder and printing the path.
    return qEnvironmentVariable("HV_SOURCE_DIR") + QStringLiteral("/src");
}

// "file: include" for every include of `folder`'s files that names one of `forbidden`.
QStringList includesOf(const QString &folder, const QStringList &forbidden)
{
    // Only quoted includes with a lower-case first segment count: #include "shell/KTButton.h"
    // captures shell, while angle-bracket includes and includes without a folder never match.
    // MultilineOption lets ^ match at the start of each line.
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([a-z]+)/[^\"]+\""),
                                            QRegularExpression::MultilineOption);
    QStringList found;
    QDirIterator it(sourceRoot() + QLatin1Char('/') + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // A file that cannot be opened is skipped, not reported.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = include.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch m = match.next();
            if (forbidden.contains(m.captured(1)))
                found << QFileInfo(path).fileName() + QStringLiteral(": ") + m.captured(0).trimmed();
        }
    }
    return found;
}

} // namespace

// Lower parts never include higher ones: later subsystems plug into earlier ones through
// registrations made in app/, so each can be built and tested without those above it.
class TestLayering : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(sourceRoot() + QStringLiteral("/platform")), qPrintable(sourceRoot()));
    }

    void noIncludeRunsUpwards_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("forbidden");
        const QStringList subsystems{QStringLiteral("account"), QStringLiteral("timetable"), QStringLiteral("update"),
                                     QStringLiteral("classroom")};
        QTest::newRow("platform") << "platform" << (QStringList{QStringLiteral("shell")} + subsystems);
        // The view kit row scans shell/views, which the shell row below also covers as a
        // subfolder. Views may include shell but no subsystem, and shell itself may include
        // update.
        QTest::newRow("view kit") << "shell/views" << subsystems;
        QTest::newRow("shell") << "shell"
                               << QStringList{QStringLiteral("account"), QStringLiteral("timetable"),
                                              QStringLiteral("classroom")};
        QTest::newRow("timetable")
            << "timetable" << QStringList{QStringLiteral("account"), QStringLiteral("update"), QStringLiteral("classroom")};
    }
    void noIncludeRunsUpwards()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, forbidden);
        const QStringList found = includesOf(folder, forbidden);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

HV_TEST_MAIN(TestLayering)
#include "tst_layering.moc"
