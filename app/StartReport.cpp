/*
 * When HARBORVALE_REPORT_START is set, an application-wide event filter sees every widget paint
 * and asks stageOf how far the current window has come at that paint. StartReporter keeps the
 * furthest stage reported so far, so each line is printed once. It prints after the paint has
 * finished, adding the resident memory read from /proc, and quits the application once Idle is
 * reached.
 */
#include "StartReport.h"

#include "shell/AppDelegate.h"
#include "shell/KTBaseWindow.h"
#include "shell/KTEntranceWindowController.h"
#include "shell/KTMainViewController.h"
#include "shell/KTMainWindowController.h"
#include "timetable/KTLessonViewController.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

// Returns the VmRSS figure in KiB, or 0 when the file cannot be opened or has no such line:
// "VmRSS:   51234 kB" gives 51234.
qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

enum class Stage { None, Shown, Idle };

// How far the current window has come, for a paint of `painted`.
Stage stageOf(const QWidget *painted, const char **what)
{
    AppDelegate *app = AppDelegate::sharedInstance();
    KTBaseWindowController *current = app ? app->currentWindowController() : nullptr;
    // Paints of any other window, or before a current window exists, count for nothing.
    if (!current || !current->window() || painted->window() != current->window())
        return Stage::None;
    // The sign-in screen has nothing to load, so its first paint is already at rest.
    if (qobject_cast<KTEntranceWindowController *>(current)) {
        *what = "entrance";
        return Stage::Idle;
    }
    auto *main = qobject_cast<KTMainWindowController *>(current);
    auto *timetable = main && main->mainViewController()
                          ? qobject_cast<KTLessonViewController *>(main->mainViewController()->rootViewController())
                          : nullptr;
    if (!timetable || !timetable->isAppeared())
        return Stage::None;
    *what = "main";
    const KTLessonLoader *loader = timetable->loader();
    // Before the first day is requested the day is invalid, so the timetable counts only as shown
    // until that load has finished.
    return loader->requestedDay().isValid() && !loader->isLoading() ? Stage::Idle : Stage::Shown;
}

void print(const char *line, const char *what)
{
    std::printf("%s %s %lld\n", line, what, static_cast<long long>(residentKiB()));
    std::fflush(stdout);
}

class StartReporter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Once Idle is reported, each later paint costs only this test.
        if (event->type() != QEvent::Paint || m_reported == Stage::Idle || !watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        const char *what = nullptr;
        const Stage stage = stageOf(static_cast<QWidget *>(watched), &what);
        if (stage == Stage::None || stage == m_reported)
            return QObject::eventFilter(watched, event);
        const Stage before = m_reported;
        m_reported = stage;
        // After this paint has finished.
        QTimer::singleShot(0, qApp, [what, before, stage] {
            // A first counted paint that is already Idle prints both lines, the start line first.
            if (before == Stage::None)
                print("harborvale-start:", what);
            if (stage == Stage::Idle) {
                print("harborvale-idle:", what);
                QApplication::quit();
            }
        });
        return QObject::eventFilter(watched, event);
    }

private:
    Stage m_reported = Stage::None;
};

} // namespace

void reportStartWhenShown()
{
    // An unset or empty variable both leave the filter out.
    if (qEnvironmentVariableIsEmpty("HARBORVALE_REPORT_START"))
        return;
    qApp->installEventFilter(new StartReporter(qApp));
}
