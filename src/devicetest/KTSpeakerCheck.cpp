/*
 * Decides whether the default audio output can be heard by running sound-server command-line tools
 * and reading their text. check() creates a self-deleting SpeakerProbe, which works through
 * plans() in order. For each plan it finds the program, runs each argument list one after another
 * while collecting standard output, then hands all the outputs to the plan's reader. A missing
 * program, a non-zero exit, a failure to start, a timeout or an unreadable answer moves on to the
 * next plan; when none is left the answer is false. The timeout and the search paths are
 * process-wide statics that tests can change.
 */
#include "KTSpeakerCheck.h"

#include "platform/KTDispatch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>

namespace {

// A function-local static, so it exists on first use; timeoutMs and setTimeoutForTesting read and
// write this one int, 3000 ms by default.
int &timeoutSetting()
{
    static int ms = 3000;
    return ms;
}

// Empty by default, which makes nextPlan search the PATH; a non-empty list replaces the PATH
// entirely rather than adding to it.
QStringList &searchPaths()
{
    static QStringList paths;
    return paths;
}

// The tools' own texts, never translated, so that the readings below match.
std::optional<QString> decodeUtf8(const QByteArray &data)
{
    // Gives nothing when the bytes are not valid UTF-8, so a reader refuses a garbled answer
    // instead of matching part of it.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// One way of reading the output's state: a tool and the runs of it that give a reading.
struct Plan {
    QString program;
    // One argument list per run; the reader gets the outputs in this same order, one per run.
    QList<QStringList> runs;
    // Returns a reading, or nothing to make the probe move on to the next plan.
    std::function<std::optional<bool>(const QList<QByteArray> &outputs)> read;
};

// The order matters: pactl is tried first, and wpctl only when pactl is missing, fails or gives no
// reading. The pactl reader indexes outputs 0 and 1 because its plan has exactly two runs.
QList<Plan> plans()
{
    return {
        Plan{QStringLiteral("pactl"),
             {{QStringLiteral("get-sink-volume"), QStringLiteral("@DEFAULT_SINK@")},
              {QStringLiteral("get-sink-mute"), QStringLiteral("@DEFAULT_SINK@")}},
             [](const QList<QByteArray> &out) { return KTSpeakerCheck::audibleFromPactl(out.at(0), out.at(1)); }},
        Plan{QStringLiteral("wpctl"),
             {{QStringLiteral("get-volume"), QStringLiteral("@DEFAULT_AUDIO_SINK@")}},
             [](const QList<QByteArray> &out) { return KTSpeakerCheck::audibleFromWpctl(out.at(0)); }},
    };
}

// Runs the plans in turn until one gives a reading; deletes itself after answering.
class SpeakerProbe : public QObject {
public:
    // m_hasContext records whether a context was given at all, so answer() can tell a context that
    // was never given from one that has since been destroyed; both leave m_context null.
    SpeakerProbe(QObject *context, std::function<void(bool)> done)
        : m_context(context), m_hasContext(context != nullptr), m_done(std::move(done)), m_plans(plans())
    {
        // A caller that goes away takes the tool with it.
        if (context)
            connect(context, &QObject::destroyed, this, [this] {
                m_hasContext = true;
                m_context = nullptr;
                // stopProcess clears m_process, so any late signal from the old process or its
                // timer returns early, and done is never called.
                stopProcess();
                deleteLater();
            });
    }

    void nextPlan()
    {
        // Plans are consumed: each is taken off the front, so a plan that failed is never tried
        // again.
        while (!m_plans.isEmpty()) {
            m_plan = m_plans.takeFirst();
            m_program = searchPaths().isEmpty() ? QStandardPaths::findExecutable(m_plan.program)
                                                : QStandardPaths::findExecutable(m_plan.program, searchPaths());
            // The program is not found: this plan is skipped without running anything.
            if (m_program.isEmpty())
                continue;
            // Outputs belong to one plan only; clearing them keeps an earlier plan's answers away
            // from this reader.
            m_outputs.clear();
            runNext();
            return;
        }
        // No plan is left: the output counts as not audible.
        answer(false);
    }

private:
    void runNext()
    {
        // All runs of the plan have answered. pactl has 2 runs, so its reader is called only after
        // the second output arrives, with both outputs.
        if (m_outputs.size() == m_plan.runs.size()) {
            const std::optional<bool> reading = m_plan.read(m_outputs);
            if (reading)
                answer(*reading);
            else
                nextPlan();
            return;
        }
        // Each run gets a new process parented to the probe, so the process is deleted with the
        // probe if it was not dropped earlier.
        m_process = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The C locale keeps the tools' words and number formats in the untranslated form the
        // readers match. LANGUAGE is removed as well, so no other language setting changes the
        // text.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        env.remove(QStringLiteral("LANGUAGE"));
        m_process->setProcessEnvironment(env);
        // Nothing is offered on input and error text is discarded; only standard output is read.
        m_process->setStandardInputFile(QProcess::nullDevice());
        m_process->setStandardErrorFile(QProcess::nullDevice());
        // The timer is a child of the process, so it goes away with it.
        auto *timer = new QTimer(m_process);
        timer->setSingleShot(true);
        // Each handler captures this run's process and ignores signals once m_process points
        // elsewhere or is null, so a stale process cannot move the probe on.
        QProcess *process = m_process;
        connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
            if (process != m_process)
                return;
            // The output is read before dropProcess schedules the process for deletion.
            const QByteArray output = process->readAllStandardOutput();
            dropProcess();
            // A crash or a non-zero exit abandons the whole plan, not just this run.
            if (status != QProcess::NormalExit || exitCode != 0) {
                nextPlan();
                return;
            }
            // Outputs are appended in run order, so m_outputs.size() is also the index of the next
            // run's argument list.
            m_outputs.append(output);
            runNext();
        });
        connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
            // Only a failure to start is handled here. Crashes arrive through finished and
            // timeouts through the timer, and handling them here as well would move on twice.
            if (process != m_process || error != QProcess::FailedToStart)
                return;
            dropProcess();
            nextPlan();
        });
        connect(timer, &QTimer::timeout, this, [this, process] {
            if (process != m_process)
                return;
            // The tool took longer than timeoutMs(): it is killed and the plan is abandoned.
            stopProcess();
            nextPlan();
        });
        timer->start(KTSpeakerCheck::timeoutMs());
        // m_outputs.size() selects the run: 0 picks the first argument list, 1 the second.
        process->start(m_program, m_plan.runs.at(m_outputs.size()));
    }

    // Used for a process that has ended: it stops delivering signals to the probe and is deleted
    // later, because it may still be inside its own signal emission.
    void dropProcess()
    {
        if (m_process) {
            m_process->disconnect(this);
            m_process->deleteLater();
            m_process = nullptr;
        }
    }

    void stopProcess()
    {
        if (m_process) {
            QProcess *process = m_process;
            m_process = nullptr;
            process->disconnect(this);
            // It is unparented so the kill can outlive the probe. It is no longer deleted with the
            // probe and deletes itself once it has finished.
            process->setParent(nullptr);
            // Already stopped: no finished signal will come, so it is deleted right away.
            if (process->state() == QProcess::NotRunning) {
                process->deleteLater();
                return;
            }
            // Reaped once it has died, without waiting here.
            connect(process, &QProcess::finished, process, &QObject::deleteLater);
            process->kill();
        }
    }

    void answer(bool audible)
    {
        // The answer is wanted when no context was given, or when the given context still exists.
        const bool alive = !m_hasContext || m_context;
        // done is moved out and the probe is scheduled for deletion before the call, so the
        // callback runs at most once and cannot reenter the probe.
        auto done = std::move(m_done);
        deleteLater();
        if (alive && done)
            done(audible);
    }

    QPointer<QObject> m_context;
    bool m_hasContext;
    std::function<void(bool)> m_done;
    QList<Plan> m_plans;
    Plan m_plan;
    QString m_program;
    QList<QByteArray> m_outputs;
    QProcess *m_process = nullptr;
};

} // namespace

void KTSpeakerCheck::check(QObject *context, std::function<void(bool)> done)
{
    // The probe owns itself; it is deleted by answer() or when the context is destroyed.
    auto *probe = new SpeakerProbe(context, std::move(done));
    // Never answers inside the caller's own call, even when no tool is installed.
    KTDispatch::async(probe, [probe] { probe->nextPlan(); });
}

QStringList KTSpeakerCheck::catchStringWithRegex(const QString &pattern, const QString &subject)
{
    QStringList captures;
    // Without the multiline option, ^ and $ refer to the whole subject, so an anchored pattern
    // must match the entire text.
    const QRegularExpression re(pattern, QRegularExpression::DotMatchesEverythingOption);
    if (!re.isValid() || subject.isEmpty())
        return captures;
    auto it = re.globalMatch(subject);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        for (int group = 1; group <= match.lastCapturedIndex(); ++group)
            captures.append(match.captured(group));
    }
    return captures;
}

std::optional<bool> KTSpeakerCheck::audibleFromPactl(const QByteArray &volumeOutput, const QByteArray &muteOutput)
{
    const std::optional<QString> volume = decodeUtf8(volumeOutput);
    const std::optional<QString> mute = decodeUtf8(muteOutput);
    // Both outputs must decode and the volume answer must start with "Volume:"; otherwise there is
    // no reading and the next plan is tried.
    if (!volume || !mute || !volume->startsWith(QLatin1String("Volume:")))
        return std::nullopt;
    // One percentage per channel; the output is heard while any channel is above 0.
    const QStringList percents = catchStringWithRegex(QStringLiteral("(?<![0-9])([0-9]+)%"), *volume);
    // An answer without any percentage gives no reading.
    if (percents.isEmpty())
        return std::nullopt;
    // For "front-left: 26214 / 40% / ..., front-right: 0 / 0% / ..." the captures are "40" and
    // "0"; 40 > 0 makes it loud.
    bool loud = false;
    for (const QString &p : percents)
        loud = loud || p.toLongLong() > 0;
    // The whole mute answer must be a single "Mute: yes" or "Mute: no" line, with trailing
    // whitespace allowed; anything else gives no reading.
    const QStringList muted = catchStringWithRegex(QStringLiteral("^Mute: (yes|no)\\s*$"), *mute);
    if (muted.size() != 1)
        return std::nullopt;
    // Audible only when some channel is above 0% and the mute answer says no.
    return loud && muted.first() == QLatin1String("no");
}

std::optional<bool> KTSpeakerCheck::audibleFromWpctl(const QByteArray &output)
{
    const std::optional<QString> text = decodeUtf8(output);
    if (!text)
        return std::nullopt;
    // "Volume: 0.40", with " [MUTED]" after it while muted.
    static const QRegularExpression re(QStringLiteral("^Volume: ([0-9]+(?:\\.[0-9]+)?)( \\[MUTED\\])?\\s*$"));
    // ^ and $ span the whole text here too, so an answer with extra lines gives no reading.
    const QRegularExpressionMatch match = re.match(*text);
    if (!match.hasMatch())
        return std::nullopt;
    // "Volume: 0.40" gives 0.40 > 0 with no second capture, so it is audible; "Volume: 0.40
    // [MUTED]" and "Volume: 0.00" are not.
    return match.captured(1).toDouble() > 0 && match.captured(2).isEmpty();
}

int KTSpeakerCheck::timeoutMs()
{
    return timeoutSetting();
}

void KTSpeakerCheck::setTimeoutForTesting(int ms)
{
    // Affects every later run, including runs of probes that are already under way.
    timeoutSetting() = ms;
}

void KTSpeakerCheck::setSearchPathsForTesting(const QStringList &paths)
{
    searchPaths() = paths;
}
