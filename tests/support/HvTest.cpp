#include "HvTest.h"

#include "shell/KTNetAPIClientManager.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <cstdlib>

namespace hvtest {

static QTemporaryDir *g_root = nullptr;

void isolateEnvironment()
{
    if (g_root)
        return;
    g_root = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/hvtest-XXXXXX"));
    // Every test program makes one; left behind they fill the disk of a machine that runs the
    // suite often.
    std::atexit([] {
        delete g_root;
        g_root = nullptr;
    });
    const QString root = g_root->path();
    for (const char *sub : {"config", "data", "cache", "runtime", "home"})
        QDir(root).mkpath(QLatin1String(sub));
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/runtime")).toUtf8());
    qunsetenv("HARBORVALE_SETTINGS");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

QString settingsPath()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/harborvale/settings.ini");
}

bool restIdle()
{
    const KTNetAPIClient *client = KTNetAPIClientManager::sharedInstance().defaultClient();
    return !client || client->pendingRequests() == 0;
}

bool waitPastTimers(int ms)
{
    // Timers of one thread fire in the order they fall due; a precise timer that falls due
    // after the latest moment any of those may fire comes after all of them.
    bool fired = false;
    QTimer marker;
    marker.setSingleShot(true);
    marker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&marker, &QTimer::timeout, [&fired] { fired = true; });
    marker.start(ms + ms / 20 + 1);
    return QTest::qWaitFor([&fired] { return fired; }, 2 * ms + 10000);
}

} // namespace hvtest
