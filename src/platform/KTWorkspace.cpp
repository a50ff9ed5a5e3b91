/*
 * Opens addresses and hands files to the desktop, or to an opener that tests install in a shared
 * static. handOverFile wraps its callback in a once-only guard. With a test opener, it asks the
 * opener and reports on a later event-loop turn. Otherwise it starts xdg-open and lets the first
 * of three events decide: the opener exits, it fails to start, or the hand-over wait runs out.
 */
#include "KTWorkspace.h"

#include "KTDispatch.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <memory>

namespace {
KTWorkspace::Opener &opener()
{
    static KTWorkspace::Opener fn;
    return fn;
}

int &handOverWaitMs()
{
    static int ms = KTWorkspace::defaultHandOverWaitMs;
    return ms;
}
} // namespace

bool KTWorkspace::openUrl(const QUrl &url)
{
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

int KTWorkspace::handOverWait()
{
    return handOverWaitMs();
}

void KTWorkspace::setHandOverWaitForTesting(int ms)
{
    // Zero or a negative value falls back to the 5000 ms default.
    handOverWaitMs() = ms > 0 ? ms : defaultHandOverWaitMs;
}

void KTWorkspace::handOverFile(const QString &path, QObject *context, std::function<void(bool handedOver)> done)
{
    const QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    // Shared by the timer, exit and error handlers, so only the first of them reaches done; if the
    // wait runs out first, true is reported and a later exit code 4 is ignored.
    auto decided = std::make_shared<bool>(false);
    auto decide = [guard, hasContext, decided, done = std::move(done)](bool handedOver) {
        if (*decided)
            return;
        *decided = true;
        // Without a context there is nothing to guard; a context destroyed since the call
        // suppresses done.
        if (done && (!hasContext || guard))
            done(handedOver);
    };
    if (opener()) {
        const bool taken = opener()(QUrl::fromLocalFile(path));
        // Deferred so done never runs before handOverFile has returned.
        KTDispatch::async(QCoreApplication::instance(), [decide, taken] { decide(taken); });
        return;
    }
    // No parent: an opener still running when the client quits is left running, not killed
    // with the object; it deletes itself once it ends.
    auto *process = new QProcess;
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments({path});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // The timer is a child of the process, so deleting the process also deletes the timer.
    auto *wait = new QTimer(process);
    wait->setSingleShot(true);
    QObject::connect(wait, &QTimer::timeout, process, [decide] { decide(true); });
    auto ended = [process, wait, decide](int code, QProcess::ExitStatus status) {
        wait->stop();
        decide(status == QProcess::NormalExit && code == 0);
        process->deleteLater();
    };
    auto failed = [process, wait, decide](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return; // a crash also ends in finished()
        wait->stop();
        KTDispatch::async(QCoreApplication::instance(), [decide] { decide(false); });
        process->deleteLater();
    };
    QObject::connect(process, &QProcess::finished, process, ended);
    QObject::connect(process, &QProcess::errorOccurred, process, failed);
    wait->start(handOverWait());
    process->start();
}

void KTWorkspace::setOpenerForTesting(Opener fn)
{
    opener() = std::move(fn);
}
