#include "KTAnswerOutbox.h"

#include "platform/KTNetworkGateway.h"
#include "question/KTRecordingFiles.h"
#include "shell/KTBaseWindowController.h"
#include "shell/KTCurrentWindow.h"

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
