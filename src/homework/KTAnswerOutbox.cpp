#include "KTAnswerOutbox.h"

#include "platform/KTNetworkGateway.h"
#include "platform/KTNotificationCenter.h"
#include "question/KTRecordingFiles.h"
#include "shell/KTBaseWindowController.h"
#include "shell/KTBundle.h"
#include "shell/KTCurrentWindow.h"
#include "shell/KTUserModel.h"

#include <QCoreApplication>

KTAnswerOutbox &KTAnswerOutbox::sharedInstance()
{
    static QPointer<KTAnswerOutbox> instance;
    if (!instance) {
        // The queues go at a set point of the application's teardown, first of all: before the
        // network gateway (whose own routine, added earlier, runs after this one), the REST
        // client and the register of recordings their jobs hold, whatever was made first.
        KTNetworkGateway::sharedInstance();
        KTRecordingFiles::sharedInstance();
        instance = new KTAnswerOutbox(QCoreApplication::instance());
        qAddPostRoutine([] { delete instance.data(); });
    }
    return *instance;
}

KTAnswerOutbox::KTAnswerOutbox(QObject *parent) : QObject(parent)
{
    KTExitHold::setTeller(KTExitHold::Kind::Answers, this);
    KTNotificationCenter::defaultCenter().addObserver(this, ClientEndingNotification, [this](const KTNotification &n) {
        clientEnding(n.userInfo.value(QStringLiteral("answersTold")).toBool());
    });
}

KTAnswerQueue *KTAnswerOutbox::queueFor(qint64 workId)
{
    if (KTAnswerQueue *queue = m_queues.value(workId); queue && queue->sessionLasts())
        return queue;
    // The main window is replaced when the student is signed out: the session ends with it.
    auto lasts = [window = QPointer<KTBaseWindowController>(KTCurrentWindow::currentWindowController())] {
        return KTCurrentWindow::currentWindowController() == window.data();
    };
    auto *queue = new KTAnswerQueue(workId, KTUserModel::sharedInstance().id(), lasts, this);
    m_queues.insert(workId, queue);
    connect(queue, &KTAnswerQueue::ended, this, [this, queue] {
        if (m_queues.value(queue->workId()) == queue)
            m_queues.remove(queue->workId());
        queue->deleteLater();
    });
    connect(queue, &KTAnswerQueue::jobEnded, this, [this, queue](qint64 serial, bool lost) {
        if (!m_ending || !notes(queue))
            return;
        if (lost)
            lose(queue, {serial});
        else if (!found(queue, serial))
            return;
        noteLost(queue->userId());
    });
    // An answer the student submits while their quit waits is watched like the others; one of
    // a student signed in after that quit ended never is.
    if (m_quitWindow && m_quitWindow == KTCurrentWindow::currentWindowController())
        queue->setQuitWatching(true);
    if (m_ending)
        queue->clientEnding();
    return queue;
}

QList<KTAnswerQueue *> KTAnswerOutbox::queues() const
{
    // Those of an earlier session too, which are no longer handed out.
    return findChildren<KTAnswerQueue *>(QString(), Qt::FindDirectChildrenOnly);
}

QList<KTAnswerQueue *> KTAnswerOutbox::sessionQueues() const
{
    QList<KTAnswerQueue *> session;
    for (KTAnswerQueue *queue : queues())
        if (queue->sessionLasts())
            session << queue;
    return session;
}

QString KTAnswerOutbox::describeOnTheirWay() const
{
    // Another student's answers, still on their way since a sign-out, are not this one's to see.
    QList<const KTAnswerQueue *> busy;
    for (const KTAnswerQueue *queue : sessionQueues())
        if (!queue->onTheirWay().isEmpty())
            busy << queue;
    if (busy.size() == 1)
        return KTLocalizedString(QStringLiteral("QUIT_ANSWERS_QUESTIONS"))
            .arg(KTAnswerQueue::questionNumbers(busy.first()->onTheirWay()));
    QStringList parts;
    for (const KTAnswerQueue *queue : std::as_const(busy))
        parts << KTLocalizedString(QStringLiteral("QUIT_ANSWERS_QUESTIONS_OF"))
                     .arg(KTAnswerQueue::questionNumbers(queue->onTheirWay()), queue->title());
    return parts.join(QStringLiteral("; "));
}

QString KTAnswerOutbox::describeNotSaved() const
{
    QList<KTUnsavedAnswersNote::Homework> notSaved;
    for (const KTAnswerQueue *queue : sessionQueues())
        if (!queue->untold().isEmpty())
            notSaved = KTUnsavedAnswersNote::merged(notSaved, {{queue->workId(), queue->title(), queue->untold()}});
    return KTUnsavedAnswersNote::describe(notSaved);
}

void KTAnswerOutbox::setQuitWatching(bool watching)
{
    m_quitWindow = watching ? KTCurrentWindow::currentWindowController() : nullptr;
    // Only the signed-in student's: an earlier student's answers are never told to this one.
    for (KTAnswerQueue *queue : watching ? sessionQueues() : queues())
        queue->setQuitWatching(watching);
}

void KTAnswerOutbox::notSavedTold()
{
    for (KTAnswerQueue *queue : sessionQueues())
        queue->forgetUntold();
}

bool KTAnswerOutbox::notes(const KTAnswerQueue *queue) const
{
    // Answers the signed-in student chose to leave were told of as lost; those of no student are
    // nobody's. An earlier student's are noted for that student, whoever is signed in now.
    return queue->userId() > 0 && !(m_told && queue->sessionLasts());
}

void KTAnswerOutbox::clientEnding(bool told)
{
    if (m_ending)
        return;
    m_ending = true;
    m_told = told;
    QList<qint64> losers;
    for (KTAnswerQueue *queue : queues()) {
        queue->clientEnding();
        if (!notes(queue))
            continue;
        const QList<qint64> lost = queue->onTheirWay() + queue->untold();
        lose(queue, lost);
        if (!lost.isEmpty() && !losers.contains(queue->userId()))
            losers << queue->userId();
    }
    for (qint64 userId : std::as_const(losers))
        noteLost(userId);
}

void KTAnswerOutbox::lose(const KTAnswerQueue *queue, const QList<qint64> &serials)
{
    if (serials.isEmpty())
        return;
    const qint64 userId = queue->userId();
    if (!m_notedBefore.contains(userId))
        m_notedBefore.insert(userId, KTUnsavedAnswersNote::read(userId));
    m_lost[userId] = KTUnsavedAnswersNote::merged(m_lost.value(userId), {{queue->workId(), queue->title(), serials}});
}

bool KTAnswerOutbox::found(const KTAnswerQueue *queue, qint64 serial)
{
    auto lost = m_lost.find(queue->userId());
    if (lost == m_lost.end())
        return false;
    for (auto it = lost->begin(); it != lost->end(); ++it) {
        if (it->workId != queue->workId() || !it->questions.removeAll(serial))
            continue;
        if (it->questions.isEmpty())
            lost->erase(it);
        return true;
    }
    return false;
}

void KTAnswerOutbox::noteLost(qint64 userId)
{
    KTUnsavedAnswersNote::write(userId, KTUnsavedAnswersNote::merged(m_notedBefore.value(userId), m_lost.value(userId)));
}
