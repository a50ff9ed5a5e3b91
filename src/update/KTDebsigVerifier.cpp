/*
 * Supplies the shared installer verifier and runs debsig-verify on Debian packages. A file not
 * named .deb answers Unsigned on the next event-loop pass. A .deb starts a QProcess guarded by a
 * single-shot timer, and whichever of finish, start failure or timeout comes first gives the
 * answer; a shared flag drops every later one. A destroyed context cancels the run without calling
 * back.
 */
#include "KTDebsigVerifier.h"

#include "platform/KTDispatch.h"
#include "platform/KTSettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>

namespace {

// A function-local static gives shared() and setSharedForTesting one slot, which exists from the
// first call.
std::shared_ptr<KTInstallerVerifier> &sharedVerifier()
{
    static std::shared_ptr<KTInstallerVerifier> verifier;
    return verifier;
}

} // namespace

std::shared_ptr<KTInstallerVerifier> KTInstallerVerifier::shared()
{
    // Built lazily, so after setSharedForTesting(nullptr) the next call creates a fresh default
    // verifier.
    if (!sharedVerifier())
        sharedVerifier() = std::make_shared<KTDebsigVerifier>();
    return sharedVerifier();
}

void KTInstallerVerifier::setSharedForTesting(std::shared_ptr<KTInstallerVerifier> verifier)
{
    sharedVerifier() = std::move(verifier);
}

KTDebsigVerifier::KTDebsigVerifier(const QString &policiesDir, const QString &keyringsDir)
    : m_policiesDir(policiesDir), m_keyringsDir(keyringsDir)
{
}

bool KTDebsigVerifier::isDebianPackageName(const QString &fileName)
{
    // Only the name decides: "Update.DEB" counts as a package, while a real package under another
    // name is answered Unsigned.
    return fileName.endsWith(QLatin1String(".deb"), Qt::CaseInsensitive);
}

KTInstallerVerifier::Outcome KTDebsigVerifier::outcomeOfExitCode(int exitCode)
{
    // For example, exit code 13 maps to Rejected, 12 to Error and 0 to Verified.
    switch (exitCode) {
    case 0:
        return Outcome::Verified;
    case 10: // no origin signature
        return Outcome::Unsigned;
    case 11: // signed by a key no policy names
    case 13: // altered after signing, or a weak signature
        return Outcome::Rejected;
    default: // 12 no usable policy, 14 internal error, anything else
        return Outcome::Error;
    }
}

void KTDebsigVerifier::verify(const QString &filePath, const QString &fileName, QObject *context,
                              std::function<void(Outcome)> done)
{
    // The QPointer turns null when context is destroyed; hasContext separates that case from a
    // call made without any context, which always gets its answer.
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    auto finish = [guard, hasContext, done = std::move(done)](Outcome outcome) {
        // Also skips an empty std::function, so done may be left unset.
        if ((hasContext && !guard) || !done)
            return;
        done(outcome);
    };

    if (!isDebianPackageName(fileName)) {
        // Asynchronous like every other answer, so callers see one order of events.
        KTDispatch::async(hasContext ? context : QCoreApplication::instance(),
                          [finish] { finish(Outcome::Unsigned); });
        return;
    }

    const KTSettings &settings = KTSettings::sharedInstance();
    // Settings are read at each call, so changing them affects the next check without building a
    // new verifier.
    const QString policies = m_policiesDir.isEmpty() ? settings.debsigPoliciesDir : m_policiesDir;
    const QString keyrings = m_keyringsDir.isEmpty() ? settings.debsigKeyringsDir : m_keyringsDir;

    // The process has no parent; answer() or the context's destroyed handler deletes it with
    // deleteLater.
    auto *process = new QProcess;
    process->setProgram(m_program);
    // debsig-verify knows no "--": an absolute path can never be read as an option.
    process->setArguments({QStringLiteral("--policies-dir"), policies, QStringLiteral("--keyrings-dir"), keyrings,
                           QFileInfo(filePath).absoluteFilePath()});
    // With input from the null device, a prompt in the program reads end-of-file at once instead
    // of waiting until the timeout.
    process->setStandardInputFile(QProcess::nullDevice());
    // Merged channels let the single readAll in the finished handler drain stdout and stderr
    // together.
    process->setProcessChannelMode(QProcess::MergedChannels);
    // Parented to the process, so the timer dies with it and can't fire after cleanup.
    auto *timer = new QTimer(process);
    timer->setSingleShot(true);
    // The flag is shared by every handler: for example, if the timeout kills the process and
    // answers Error, the finished signal that follows finds the flag set and is ignored.
    auto answered = std::make_shared<bool>(false);
    auto answer = [process, answered, finish](Outcome outcome) {
        if (*answered)
            return;
        *answered = true;
        process->deleteLater();
        finish(outcome);
    };
    // A crash exit gives Error whatever the exit code, since the code is meaningless then.
    QObject::connect(process, &QProcess::finished, process, [process, answer](int exitCode, QProcess::ExitStatus status) {
        process->readAll();
        answer(status == QProcess::NormalExit ? outcomeOfExitCode(exitCode) : Outcome::Error);
    });
    // Timedout and Crashed only kill; the finished signal that follows delivers the answer. Other
    // errors wait for finished or the timer.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            answer(Outcome::Error);
        else if (error == QProcess::Timedout || error == QProcess::Crashed)
            process->kill();
    });
    // The kill comes before the answer, so the program doesn't outlive the check it belonged to.
    QObject::connect(timer, &QTimer::timeout, process, [process, answer] {
        process->kill();
        answer(Outcome::Error);
    });
    // A caller that goes away takes the check with it.
    if (context)
        QObject::connect(context, &QObject::destroyed, process, [process, answered] {
            *answered = true;
            // The flag was set just before this, so the finished signal caused by the kill doesn't
            // reach done.
            process->kill();
            process->deleteLater();
        });
    // The timer starts before the process, so the limit (60000 ms by default) covers the whole
    // run, including a slow start.
    timer->start(m_timeoutMs);
    process->start();
}
