#pragma once

#include "KTAnswerQueue.h"

#include <QHash>
#include <QObject>
#include <QPointer>

// The one owner of the answers on their way: it lives with the application, not with a
// screen, and keeps one queue per homework of the signed-in student. A homework screen joins
// its homework's queue when it opens, also while answers it submitted before are still on their
// way, and leaves it when it goes; the queue carries on alone and goes when it has nothing left.
class KTAnswerOutbox : public QObject {
    Q_OBJECT
public:
    static KTAnswerOutbox &sharedInstance();

    // The queue of homework `workId` for the student's session now, made when there is none. A
    // queue of an earlier session (the student was signed out) ends alone and is not handed out.
    KTAnswerQueue *queueFor(qint64 workId);

private:
    explicit KTAnswerOutbox(QObject *parent) : QObject(parent) {}

    QHash<qint64, QPointer<KTAnswerQueue>> m_queues;
};
