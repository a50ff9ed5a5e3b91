#pragma once

#include "KTHomeworkSaveFlow.h"
#include "platform/KTExitHold.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <optional>

// The answers of one homework on their way to the school, in the order submitted. Each is a
// job: the answer of one question as it stood when the student pressed Submit, replaced while it
// waits its turn whenever the student changes it into another complete answer, and holding its
// files on disk (by path) until it has been sent or dropped. One job at a time goes through the
// homework's save flow, which also sends the work's status, so statuses go once and in order.
// Only the queue moves a job: waiting, then sending (marked before the flow is asked), then
// ended by the flow's one end signal; the next starts from the event loop.
//
// Screens of the homework attach to it and show what it says; it goes on without them. Once it
// has nothing left to send and no screen is attached, it says once which answers were not saved
// (a screen that was attached said so itself), to their student alone, and goes. Made and found
// by KTAnswerOutbox.
//
// Each job holds the client's exit until it has ended: a quit that asks nothing waits for it at
// most kQuitWaitMs, a Wait the student chose as long as it takes. While a quit watches
// the student's answers, what is not saved is kept for the quit to tell (untold), and the queue
// waits for that before it goes. Once the client is ending (its window gone) nobody is told
// anything more: what is not saved is kept for the outbox to note for the student's next
// sign-in.
class KTAnswerQueue : public QObject {
    Q_OBJECT
public:
    enum class State {
        None,    // nothing of the question is on its way
        Waiting, // its answer waits its turn, and may still change
        Sending, // its answer has been sent: nothing may change before the reply
    };

    // How long a quit that asks nothing (the desktop session's) waits for an answer on its way:
    // a save is at most five requests one after another (the homework fetched first when the
    // answer replaces one stored, its files, the answer, the homework fetched again, the work's
    // status), and each but the files' ends within the REST client's time-out once its server
    // falls silent. The files' upload has a longer time-out of its own, for a slow line: one
    // still moving past this bound is cut, and its answer noted for the student's next sign-in.
    static constexpr int kQuitWaitMs = 5 * KTNetAPIClient::defaultTimeoutMs;

    // The answers of homework `workId` that student `userId` gives in the session `sessionLasts`
    // tells of.
    KTAnswerQueue(qint64 workId, qint64 userId, std::function<bool()> sessionLasts, QObject *parent = nullptr);
    ~KTAnswerQueue() override;

    qint64 workId() const { return m_workId; }
    qint64 userId() const { return m_userId; }
    // The homework's title, as its answers carry it.
    QString title() const { return m_title; }
    KTHomeworkSaveFlow *flow() const { return m_flow; }
    bool sessionLasts() const { return m_flow->sessionLasts(); }
    // A job runs, waits, or the flow sends a status.
    bool isBusy() const { return m_flow->isBusy() || !m_jobs.isEmpty(); }

    State state(qint64 serial) const;
    // The answer on its way for question `serial`, if any: none once the homework fetched again
    // holds it.
    std::optional<KTComposedAnswer> answerOf(qint64 serial) const;

    // Adds the answer of question `serial` (it goes next once the ones before it have gone), or
    // replaces the one waiting for it. False when its answer is being sent already or the
    // student's session is over.
    bool submit(const KTComposedAnswer &answer, qint64 serial);
    // The student changed the waiting answer of `serial` to another complete answer: it goes as
    // it stands now. Nothing when none waits. Nothing takes back an answer submitted: it is sent,
    // or the student is told it was not.
    void replace(const KTComposedAnswer &answer, qint64 serial);
    // Sends the finished status a homework answered in full lacks, unless answers are on their
    // way (their saves send it).
    bool sendMissingStatus(const std::shared_ptr<KTHomeworkModel> &homework);

    // The questions whose answers are on their way, in order of their numbers.
    QList<qint64> onTheirWay() const;
    // The questions whose answers were not saved and that nobody has been told of yet.
    QList<qint64> untold() const { return m_unsaved; }
    // The client is ending: nothing more is told, what is not saved is only kept.
    void clientEnding();
    // A quit watches the answers, or no longer: while it does, an answer not saved is the quit's
    // to tell, not the screen's.
    void setQuitWatching(bool watching);
    bool quitWatching() const { return m_quitWatching; }
    // The quit told the student of the answers not saved.
    void forgetUntold() { m_unsaved.clear(); }

    // The question numbers of `serials` as the messages name them.
    static QString questionNumbers(const QList<qint64> &serials);

    // A screen shows the homework; while one does, it tells the student of every failure.
    void attach(QObject *screen);
    // The screen goes: the student left it (`left`), or it went with its window (a sign-out).
    void detach(QObject *screen, bool left);

signals:
    // A job of `serial` was added, replaced, started or has ended.
    void stateChanged(qint64 serial);
    // These answers could not be sent at all, and nothing waits any more (told by the screen).
    void refused(const QList<qint64> &serials);
    // The job of `serial` has ended: `lost` when its answer was not saved and it could be sent
    // again (a failure, or dropped), not when the school kept an answer stored before.
    void jobEnded(qint64 serial, bool lost);
    // Nothing is on its way and no screen shows the homework: the queue goes.
    void ended();

private:
    struct Job {
        qint64 serial = 0;
        KTComposedAnswer answer;
        QStringList held; // local files it names
        bool sending = false;
        bool stored = false; // sent, and the homework fetched since holds it
        KTExitHold::Release exitHold;
    };
    static QStringList localFiles(const KTComposedAnswer &answer);
    static void hold(const QStringList &paths);
    static void letGo(const QStringList &paths);
    qsizetype indexOf(qint64 serial) const;
    void takeAnswer(Job &job, const KTComposedAnswer &answer);
    // Starts the first job unless one is under way.
    void runNext();
    // The job of `serial` under way has ended as `outcome` tells.
    void endJob(qint64 serial, const KTHomeworkSaveFlow::Outcome &outcome);
    // Nothing more can be sent (signed out): what waited is not saved. The serials dropped.
    QList<qint64> dropWaiting();
    // Not saved (`lost`: not kept by the school either): told at the end unless a screen shows
    // the homework and can tell it now.
    void notSaved(qint64 serial, bool lost);
    // A screen of the homework tells what was not saved as it happens.
    bool screenTells(bool lost) const;
    void endIfDone();
    // What was not saved and nobody was told, once nothing is left to send.
    void tellUnsaved();
    bool attached() const;

    qint64 m_workId = 0;
    qint64 m_userId = 0;
    QString m_title;
    bool m_clientEnding = false;
    bool m_quitWatching = false;
    KTHomeworkSaveFlow *m_flow = nullptr;
    QList<Job> m_jobs;
    QList<QPointer<QObject>> m_screens;
    bool m_left = true;
    QList<qint64> m_unsaved;
    bool m_ending = false;
};
