#pragma once

#include "KTAnswerQueue.h"
#include "timetable/KTUnsavedAnswersNote.h"

#include <QHash>
#include <QObject>
#include <QPointer>

// The one owner of the answers on their way: it lives with the application, not with a
// screen, and keeps one queue per homework of the signed-in student. A homework screen joins
// its homework's queue when it opens, also while answers it submitted before are still on their
// way, and leaves it when it goes; the queue carries on alone and goes when it has nothing left.
//
// A quit the student asks for names the answers on their way (describeOnTheirWay). Once the
// client is ending without the student having chosen to leave them, what of them is not saved
// is noted for the student's next sign-in, kept true as each ends, so the note stands whenever
// the process goes.
class KTAnswerOutbox : public QObject {
    Q_OBJECT
public:
    static KTAnswerOutbox &sharedInstance();

    // The queue of homework `workId` for the student's session now, made when there is none. A
    // queue of an earlier session (the student was signed out) ends alone and is not handed out.
    KTAnswerQueue *queueFor(qint64 workId);

    // The questions whose answers are on their way, and their homework when more than one
    // homework has some; empty when none is.
    QString describeOnTheirWay() const;

private:
    explicit KTAnswerOutbox(QObject *parent);
    QList<KTAnswerQueue *> queues() const;
    void clientEnding(bool told);
    void lose(const KTAnswerQueue *queue, const QList<qint64> &serials);
    // `serial` of `workId` was saved after all; true when it had been counted lost.
    bool found(qint64 workId, qint64 serial);
    void noteLost();

    QHash<qint64, QPointer<KTAnswerQueue>> m_queues;
    // While the client ends: whose answers, what was noted for them before, and what is lost.
    bool m_ending = false;
    qint64 m_endingUser = 0;
    QList<KTUnsavedAnswersNote::Homework> m_notedBefore;
    QList<KTUnsavedAnswersNote::Homework> m_lost;
};
