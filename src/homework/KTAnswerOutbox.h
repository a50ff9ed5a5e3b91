#pragma once

#include "KTAnswerQueue.h"
#include "platform/KTExitHold.h"
#include "timetable/KTUnsavedAnswersNote.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class KTBaseWindowController;

// The one owner of the answers on their way: it lives with the application, not with a
// screen, and keeps one queue per homework of the signed-in student. A homework screen joins
// its homework's queue when it opens, also while answers it submitted before are still on their
// way, and leaves it when it goes; the queue carries on alone and goes when it has nothing left.
// A queue of a student signed out since goes on alone with what it was sending.
//
// It tells a quit the student asks for what is on its way and what was not saved, of the
// signed-in student only, and only while that student's window lasts. Once the client is
// ending, what is not saved in the end is noted for the next sign-in of the student who gave it,
// kept true as each answer ends, so the note stands whenever the process goes; but for the
// answers the signed-in student chose to leave.
class KTAnswerOutbox : public QObject, public KTExitHold::Teller {
    Q_OBJECT
public:
    static KTAnswerOutbox &sharedInstance();

    // The queue of homework `workId` for the student's session now, made when there is none. A
    // queue of an earlier session (the student was signed out) ends alone and is not handed out.
    KTAnswerQueue *queueFor(qint64 workId);

    // The questions whose answers are on their way, and their homework when more than one
    // homework has some; empty when none is.
    QString describeOnTheirWay() const override;
    // Each homework with answers not saved that nobody has told yet, and their questions.
    QString describeNotSaved() const override;
    void setQuitWatching(bool watching) override;
    void notSavedTold() override;

private:
    explicit KTAnswerOutbox(QObject *parent);
    QList<KTAnswerQueue *> queues() const;
    // The queues of the signed-in student's session.
    QList<KTAnswerQueue *> sessionQueues() const;
    void clientEnding(bool told);
    // Whether what of `queue` is not saved is noted as the client ends.
    bool notes(const KTAnswerQueue *queue) const;
    void lose(const KTAnswerQueue *queue, const QList<qint64> &serials);
    // `serial` of `queue` was saved after all; true when it had been counted lost.
    bool found(const KTAnswerQueue *queue, qint64 serial);
    void noteLost(qint64 userId);

    QHash<qint64, QPointer<KTAnswerQueue>> m_queues;
    // The window of the session whose quit watches its answers.
    QPointer<KTBaseWindowController> m_quitWindow;
    // While the client ends: whether the signed-in student chose to leave the answers, and per
    // student, what was noted before and what is lost.
    bool m_ending = false;
    bool m_told = false;
    QHash<qint64, QList<KTUnsavedAnswersNote::Homework>> m_notedBefore;
    QHash<qint64, QList<KTUnsavedAnswersNote::Homework>> m_lost;
};
