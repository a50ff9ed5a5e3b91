#include "KTAnswerQueue.h"

#include "platform/KTNotificationCenter.h"
#include "question/KTRecordingFiles.h"
#include "shell/KTBundle.h"
#include "shell/KTCurrentWindow.h"
#include "shell/KTEntranceWindowController.h"
#include "shell/KTMainWindowController.h"
#include "shell/KTToast.h"
#include "shell/KTUserModel.h"
#include "timetable/KTUnsavedAnswersNote.h"

#include <algorithm>

KTAnswerQueue::KTAnswerQueue(qint64 workId, qint64 userId, std::function<bool()> sessionLasts, QObject *parent)
    : QObject(parent), m_workId(workId), m_userId(userId), m_flow(new KTHomeworkSaveFlow(this))
{
    m_flow->setSessionCheck(std::move(sessionLasts));
    // A fetch of the homework under way elsewhere may no longer hold what the school holds.
    connect(m_flow, &KTHomeworkSaveFlow::answerSaved, this, [this] {
        KTNotificationCenter::defaultCenter().post(HomeworkAnswerStoredNotification, {},
                                                   {{QStringLiteral("workId"), m_workId}});
    });
    // Connected before any screen. Fetched again, the answer is the school's: the job ends with
    // the status the flow may still send, but shows nothing of its own any more.
    connect(m_flow, &KTHomeworkSaveFlow::homeworkRefreshed, this, [this](qint64 serial) {
        if (const qsizetype i = indexOf(serial); i >= 0 && m_jobs.at(i).sending)
            m_jobs[i].stored = true;
    });
    // A job has ended by the time a screen hears how.
    connect(m_flow, &KTHomeworkSaveFlow::ended, this,
            [this](qint64 serial, const KTHomeworkSaveFlow::Outcome &outcome) {
                endJob(serial, outcome);
                if (!this->sessionLasts())
                    dropWaiting();
                // Never from inside the end of the one before: a save may end before it returns.
                QMetaObject::invokeMethod(this, &KTAnswerQueue::runNext, Qt::QueuedConnection);
            });
}

KTAnswerQueue::~KTAnswerQueue()
{
    for (const Job &job : std::as_const(m_jobs)) {
        letGo(job.held);
        job.exitHold(false);
    }
}

QStringList KTAnswerQueue::localFiles(const KTComposedAnswer &answer)
{
    QStringList paths;
    for (const QUrl &url : answer.images + answer.audios)
        if (url.isLocalFile())
            paths << url.toLocalFile();
    for (const KTUploadAttachment &file : answer.attachments)
        if (const QUrl url(file.url); url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

void KTAnswerQueue::hold(const QStringList &paths)
{
    for (const QString &path : paths)
        KTRecordingFiles::sharedInstance().hold(path);
}

void KTAnswerQueue::letGo(const QStringList &paths)
{
    for (const QString &path : paths)
        KTRecordingFiles::sharedInstance().letGo(path);
}

qsizetype KTAnswerQueue::indexOf(qint64 serial) const
{
    for (qsizetype i = 0; i < m_jobs.size(); ++i)
        if (m_jobs.at(i).serial == serial)
            return i;
    return -1;
}

KTAnswerQueue::State KTAnswerQueue::state(qint64 serial) const
{
    const qsizetype i = indexOf(serial);
    if (i < 0)
        return State::None;
    return m_jobs.at(i).sending ? State::Sending : State::Waiting;
}

std::optional<KTComposedAnswer> KTAnswerQueue::answerOf(qint64 serial) const
{
    const qsizetype i = indexOf(serial);
    return i < 0 || m_jobs.at(i).stored ? std::nullopt : std::optional<KTComposedAnswer>(m_jobs.at(i).answer);
}

void KTAnswerQueue::takeAnswer(Job &job, const KTComposedAnswer &answer)
{
    // The new files are held before the old ones are let go: a file in both stays.
    const QStringList files = localFiles(answer);
    hold(files);
    letGo(job.held);
    job.held = files;
    job.answer = answer;
}

bool KTAnswerQueue::submit(const KTComposedAnswer &answer, qint64 serial)
{
    if (!sessionLasts())
        return false;
    if (const qsizetype i = indexOf(serial); i >= 0) {
        if (m_jobs.at(i).sending)
            return false;
        takeAnswer(m_jobs[i], answer);
        emit stateChanged(serial);
        return true;
    }
    Job job;
    job.serial = serial;
    takeAnswer(job, answer);
    job.exitHold = KTExitHold::hold(KTExitHold::Kind::Answers, kQuitWaitMs);
    if (answer.homework && !answer.homework->title().isEmpty())
        m_title = answer.homework->title();
    m_jobs.append(job);
    emit stateChanged(serial);
    runNext();
    return true;
}

void KTAnswerQueue::replace(const KTComposedAnswer &answer, qint64 serial)
{
    const qsizetype i = indexOf(serial);
    if (i < 0 || m_jobs.at(i).sending)
        return;
    takeAnswer(m_jobs[i], answer);
}

bool KTAnswerQueue::sendMissingStatus(const std::shared_ptr<KTHomeworkModel> &homework)
{
    return !isBusy() && m_flow->sendMissingStatus(homework);
}

void KTAnswerQueue::runNext()
{
    if (m_flow->isBusy())
        return;
    if (m_jobs.isEmpty()) {
        endIfDone();
        return;
    }
    // Marked before it is handed on: its end may come before save() returns.
    Job &next = m_jobs.first();
    next.sending = true;
    const qint64 serial = next.serial;
    const KTComposedAnswer answer = next.answer;
    emit stateChanged(serial);
    if (sessionLasts() && m_flow->save(answer, serial))
        return;
    // Not taken (the student was signed out): when one cannot be sent, none can.
    if (const qsizetype i = indexOf(serial); i >= 0)
        m_jobs[i].sending = false;
    const QList<qint64> dropped = dropWaiting();
    if (screenTells(true))
        emit refused(dropped);
    endIfDone();
}

void KTAnswerQueue::endJob(qint64 serial, const KTHomeworkSaveFlow::Outcome &outcome)
{
    // Only the job under way ends; a missing status sent alone (serial 0) is no job.
    const qsizetype i = indexOf(serial);
    if (i < 0 || !m_jobs.at(i).sending)
        return;
    const Job job = m_jobs.takeAt(i);
    letGo(job.held);
    // A kept answer got its reply: nothing of it could be sent again.
    const bool lost = !outcome.saved() && !outcome.kept;
    if (!outcome.saved())
        notSaved(serial, lost);
    job.exitHold(!lost);
    emit jobEnded(serial, lost);
    emit stateChanged(serial);
}

QList<qint64> KTAnswerQueue::dropWaiting()
{
    QList<qint64> dropped;
    for (qsizetype i = 0; i < m_jobs.size();) {
        if (m_jobs.at(i).sending) {
            ++i;
            continue;
        }
        const Job job = m_jobs.takeAt(i);
        letGo(job.held);
        job.exitHold(false);
        dropped << job.serial;
        if (!screenTells(true))
            m_unsaved << job.serial;
    }
    for (qint64 serial : std::as_const(dropped)) {
        emit jobEnded(serial, true);
        emit stateChanged(serial);
    }
    return dropped;
}

void KTAnswerQueue::notSaved(qint64 serial, bool lost)
{
    if (!screenTells(lost) && !m_unsaved.contains(serial))
        m_unsaved << serial;
}

bool KTAnswerQueue::screenTells(bool lost) const
{
    // Not when its window is going, nor what a quit watching is to tell: its question shows over
    // the screen.
    return attached() && sessionLasts() && !m_clientEnding && !(m_quitWatching && lost);
}

QList<qint64> KTAnswerQueue::onTheirWay() const
{
    QList<qint64> serials;
    for (const Job &job : m_jobs)
        serials << job.serial;
    std::sort(serials.begin(), serials.end());
    return serials;
}

void KTAnswerQueue::clientEnding()
{
    m_clientEnding = true;
}

void KTAnswerQueue::setQuitWatching(bool watching)
{
    m_quitWatching = watching;
    // What the quit kept untold may now be told, once nothing else is on its way.
    if (!watching)
        endIfDone();
}

QString KTAnswerQueue::questionNumbers(const QList<qint64> &serials)
{
    QStringList numbers;
    for (qint64 serial : serials)
        numbers << QString::number(serial);
    return numbers.join(QStringLiteral(", "));
}

bool KTAnswerQueue::attached() const
{
    return std::any_of(m_screens.cbegin(), m_screens.cend(), [](const QPointer<QObject> &s) { return !s.isNull(); });
}

void KTAnswerQueue::attach(QObject *screen)
{
    if (screen && !m_screens.contains(screen))
        m_screens << screen;
}

void KTAnswerQueue::detach(QObject *screen, bool left)
{
    m_screens.removeAll(screen);
    m_screens.removeAll(nullptr);
    m_left = left;
    endIfDone();
}

void KTAnswerQueue::endIfDone()
{
    // What a quit watching keeps to tell stays until it has.
    if (m_ending || m_flow->isBusy() || !m_jobs.isEmpty() || attached() || (m_quitWatching && !m_unsaved.isEmpty()))
        return;
    m_ending = true;
    // Once the client is ending its window is gone: what was not saved is noted instead.
    if (!m_unsaved.isEmpty() && !m_clientEnding)
        tellUnsaved();
    emit ended();
}

void KTAnswerQueue::tellUnsaved()
{
    // Only ever to the student who gave them: over their own window, or the sign-in window while
    // nobody else has signed in since (the user stays that of the last sign-in). Once another
    // student has, they are noted for this one's next sign-in instead.
    KTBaseWindowController *window = KTCurrentWindow::currentWindowController();
    const bool theirs = sessionLasts()
        || ((qobject_cast<KTEntranceWindowController *>(window) || qobject_cast<KTMainWindowController *>(window))
            && KTUserModel::sharedInstance().id() == m_userId);
    if (!theirs && m_userId > 0) {
        KTUnsavedAnswersNote::write(m_userId, KTUnsavedAnswersNote::merged(KTUnsavedAnswersNote::read(m_userId),
                                                                           {{m_workId, m_title, m_unsaved}}));
        return;
    }
    // Named by question, since no screen of the homework is left.
    const QString text = KTLocalizedString(m_left ? QStringLiteral("HOMEWORK_LEFT_NOT_SAVED")
                                                  : QStringLiteral("HOMEWORK_SIGNED_OUT_NOT_SAVED"));
    KTToast::show(text.arg(questionNumbers(m_unsaved)));
}
