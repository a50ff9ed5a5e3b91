#include "KTAnswerOutbox.h"

#include "platform/KTExitHold.h"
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
    KTExitHold::setDescriber(KTExitHold::Kind::Answers, this, [this] { return describeOnTheirWay(); });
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
    auto *queue = new KTAnswerQueue(workId, lasts, this);
    m_queues.insert(workId, queue);
    connect(queue, &KTAnswerQueue::ended, this, [this, queue] {
        if (m_queues.value(queue->workId()) == queue)
            m_queues.remove(queue->workId());
        queue->deleteLater();
    });
    connect(queue, &KTAnswerQueue::jobEnded, this, [this, queue](qint64 serial, bool lost) {
        if (!m_ending || !queue->sessionLasts())
            return;
        if (lost) {
            lose(queue, {serial});
            noteLost();
        } else if (found(queue->workId(), serial)) {
            noteLost();
        }
    });
    if (m_ending)
        queue->clientEnding();
    return queue;
}

QList<KTAnswerQueue *> KTAnswerOutbox::queues() const
{
    // Those of an earlier session too, which are no longer handed out.
    return findChildren<KTAnswerQueue *>(QString(), Qt::FindDirectChildrenOnly);
}

QString KTAnswerOutbox::describeOnTheirWay() const
{
    QList<const KTAnswerQueue *> busy;
    for (const KTAnswerQueue *queue : queues())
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

void KTAnswerOutbox::clientEnding(bool told)
{
    // Answers the student chose to leave were told of as lost; those of no student are nobody's.
    const qint64 user = KTUserModel::sharedInstance().id();
    if (told || m_ending || user <= 0)
        return;
    m_ending = true;
    m_endingUser = user;
    m_notedBefore = KTUnsavedAnswersNote::read(user);
    for (KTAnswerQueue *queue : queues()) {
        queue->clientEnding();
        // A queue of an earlier session told its student as the session ended.
        if (queue->sessionLasts())
            lose(queue, queue->onTheirWay() + queue->untold());
    }
    if (!m_lost.isEmpty())
        noteLost();
}

void KTAnswerOutbox::lose(const KTAnswerQueue *queue, const QList<qint64> &serials)
{
    if (!serials.isEmpty())
        m_lost = KTUnsavedAnswersNote::merged(m_lost, {{queue->workId(), queue->title(), serials}});
}

bool KTAnswerOutbox::found(qint64 workId, qint64 serial)
{
    for (auto it = m_lost.begin(); it != m_lost.end(); ++it) {
        if (it->workId != workId || !it->questions.removeAll(serial))
            continue;
        if (it->questions.isEmpty())
            m_lost.erase(it);
        return true;
    }
    return false;
}

void KTAnswerOutbox::noteLost()
{
    KTUnsavedAnswersNote::write(m_endingUser, KTUnsavedAnswersNote::merged(m_notedBefore, m_lost));
}
