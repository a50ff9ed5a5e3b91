/*
 * Runs as two programs in one binary: when the role variable is set, main starts a bare core
 * application and runChild, which either notifies an existing primary or claims primary and waits;
 * otherwise it runs the test class. Tests that need a second process call child(), which starts
 * this same executable with the role and key in its environment and then reads its exit code or
 * standard output. Every test takes a fresh key from uniqueKey, so no test meets another test's
 * instances.
 */
#include "HvTest.h"
#include "platform/KTSingleInstance.h"

#include <QProcess>
#include <QSignalSpy>
#include <QUuid>
#include <cstdio>

namespace {

// The same program run as a later start ("notify") or as a first start that is then killed
// ("primary"), against the instance group named in the environment.
const char kRoleVariable[] = "HV_SINGLEINSTANCE_ROLE";
// Carries the instance group to the child so that parent and child build KTSingleInstance with the
// same key.
const char kKeyVariable[] = "HV_SINGLEINSTANCE_KEY";

// Exit codes: 0 notified, 3 a notifier found no primary, 4 the notification failed, 5 a primary
// could not claim the key.
int runChild()
{
    const QString key = qEnvironmentVariable(kKeyVariable);
    KTSingleInstance instance(key);
    if (qEnvironmentVariable(kRoleVariable) == QLatin1String("notify")) {
        // A notifier that becomes primary shows the parent held no claim, so it gets its own code,
        // 3, apart from 4, a failed notification.
        if (instance.tryToBecomePrimary())
            return 3;
        return instance.notifyPrimary(5000) ? 0 : 4;
    }
    if (!instance.tryToBecomePrimary())
        return 5;
    // Printed and flushed only after the claim succeeds; crashedFirstIsReplaced waits for this
    // word before it checks that the key is taken, so an unflushed buffer would stall it.
    std::printf("ready\n");
    std::fflush(stdout);
    // A primary that is never killed still ends after 30 s.
    QTimer::singleShot(30000, qApp, &QCoreApplication::quit);
    return qApp->exec();
}

QString uniqueKey()
{
    // The UUID makes each call distinct.
    return QStringLiteral("test\n") + QUuid::createUuid().toString();
}

} // namespace

// One client per user and configuration folder: a later start tells the first one and ends.
class TestSingleInstance : public QObject {
    Q_OBJECT

    QProcess *child(const QString &role, const QString &key)
    {
        // Parented to the test object, so every child process object is deleted with it.
        auto *p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kRoleVariable), role);
        env.insert(QLatin1String(kKeyVariable), key);
        p->setProcessEnvironment(env);
        // Starts this same binary; main sees the role variable and takes the child branch.
        p->setProgram(QCoreApplication::applicationFilePath());
        p->start();
        return p;
    }

private slots:
    void laterStartInTheSameProcessNotifiesTheFirst()
    {
        const QString key = uniqueKey();
        KTSingleInstance first(key);
        QSignalSpy reopened(&first, &KTSingleInstance::reopenRequested);
        QVERIFY(first.tryToBecomePrimary());
        QVERIFY(first.isPrimary());

        KTSingleInstance second(key);
        QVERIFY(!second.tryToBecomePrimary());
        QVERIFY(second.notifyPrimary(3000));
        // The reopen request is only counted while QTRY_COMPARE processes events.
        QTRY_COMPARE(reopened.size(), 1);

        // Another group (another user or configuration folder) never meets this one.
        KTSingleInstance other(uniqueKey());
        QVERIFY(other.tryToBecomePrimary());
        QCOMPARE(reopened.size(), 1);
    }

    void firstGoneLaterStartIsFirst()
    {
        const QString key = uniqueKey();
        {
            KTSingleInstance first(key);
            QVERIFY(first.tryToBecomePrimary());
        }
        KTSingleInstance next(key);
        QVERIFY(next.tryToBecomePrimary());
        KTSingleInstance orphan(uniqueKey());
        // A key nobody has claimed has no primary, so notifying fails within 300 ms.
        QVERIFY(!orphan.notifyPrimary(300));
    }

    void laterStartInAnotherProcess()
    {
        const QString key = uniqueKey();
        KTSingleInstance first(key);
        QSignalSpy reopened(&first, &KTSingleInstance::reopenRequested);
        QVERIFY(first.tryToBecomePrimary());
        QProcess *p = child(QStringLiteral("notify"), key);
        QTRY_COMPARE_WITH_TIMEOUT(p->state(), QProcess::NotRunning, 10000);
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
        QCOMPARE(reopened.size(), 1);
    }

    // A first start that crashed leaves its lock and socket behind; the next start takes over.
    void crashedFirstIsReplaced()
    {
        const QString key = uniqueKey();
        QProcess *primary = child(QStringLiteral("primary"), key);
        QByteArray output;
        // readAllStandardOutput returns only bytes not yet read, so the output gathers across
        // polls until "ready" appears.
        QTRY_VERIFY_WITH_TIMEOUT((output += primary->readAllStandardOutput()).contains("ready"), 10000);
        KTSingleInstance blocked(key);
        QVERIFY(!blocked.tryToBecomePrimary());
        // Killed rather than quit, so its own cleanup never runs.
        primary->kill();
        QVERIFY(primary->waitForFinished(5000));

        KTSingleInstance next(key);
        QSignalSpy reopened(&next, &KTSingleInstance::reopenRequested);
        QVERIFY(next.tryToBecomePrimary());
        QProcess *later = child(QStringLiteral("notify"), key);
        QTRY_COMPARE_WITH_TIMEOUT(later->state(), QProcess::NotRunning, 10000);
        QCOMPARE(later->exitCode(), 0);
        QCOMPARE(reopened.size(), 1);
    }

    void defaultKeyFollowsTheConfigurationFolder()
    {
        const QString before = KTSingleInstance::defaultKey();
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", saved + "/elsewhere");
        // Setting the variable to saved + "/elsewhere" must change the key, and restoring it must
        // restore the key.
        QVERIFY(KTSingleInstance::defaultKey() != before);
        qputenv("XDG_CONFIG_HOME", saved);
        QCOMPARE(KTSingleInstance::defaultKey(), before);
        QVERIFY(!KTSingleInstance::serverName(before).contains(QLatin1Char('/')));
    }
};

int main(int argc, char *argv[])
{
    // The child uses only a core application, with no widgets.
    if (qEnvironmentVariableIsSet(kRoleVariable)) {
        QCoreApplication app(argc, argv);
        return runChild();
    }
    hvtest::isolateEnvironment();
    QApplication app(argc, argv);
    TestSingleInstance tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_singleinstance.moc"
