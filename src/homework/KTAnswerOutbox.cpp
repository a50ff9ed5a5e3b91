#include "KTAnswerOutbox.h"

#include "shell/KTBaseWindowController.h"
#include "shell/KTCurrentWindow.h"

#include <QCoreApplication>

KTAnswerOutbox &KTAnswerOutbox::sharedInstance()
{
    static QPointer<KTAnswerOutbox> instance;
    if (!instance)
        instance = new KTAnswerOutbox(QCoreApplication::instance());
    return *instance;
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
    return queue;
}
