/*
 * The one process-wide front of the signalling connection. It owns a worker thread and a
 * KTSignalConnection moved onto it; each call into the connection is posted as a queued lambda,
 * and the connection's signals come back queued to the handler's thread. Each connect or
 * disconnect increases an epoch, and reports tagged with an older epoch, or arriving outside a
 * visit, are ignored. Messages other than heartbeats are passed to the delegate.
 */
#include "KTSocketHandler.h"

#include "classroom/KTSignalConnection.h"
#include "classroom/KTSignalFraming.h"
#include "platform/KTSettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

KTSocketHandler *KTSocketHandler::shareInstance()
{
    // A function-local static is made once even when two threads ask first at the same time.
    static KTSocketHandler *const instance = [] {
        auto *handler = new KTSocketHandler;
        if (QCoreApplication *app = QCoreApplication::instance()) {
            // Moving the handler to the application thread means the connection's signals are
            // handled there, even when the first call to shareInstance came from another thread.
            handler->moveToThread(app->thread());
            // Gone before the application object: the socket's thread must end while the
            // event dispatchers still exist.
            qAddPostRoutine([] { delete shareInstance(); });
        }
        return handler;
    }();
    return instance;
}

KTSocketHandler::KTSocketHandler() : m_thread(new QThread), m_connection(new KTSignalConnection)
{
    m_thread->setObjectName(QStringLiteral("signalling"));
    // Because the connection lives on another thread, these connections default to queued
    // delivery, and the slots run on the handler's thread.
    m_connection->moveToThread(m_thread);
    connect(m_connection, &KTSignalConnection::messagesReceived, this, &KTSocketHandler::onMessages);
    connect(m_connection, &KTSignalConnection::connectionOpened, this, &KTSocketHandler::onOpened);
    connect(m_connection, &KTSignalConnection::connectionLost, this, &KTSocketHandler::onLost);
    m_thread->start();
}

KTSocketHandler::~KTSocketHandler()
{
    // The connection is destroyed on its own thread, then the thread ends.
    KTSignalConnection *connection = m_connection;
    // The call blocks until the connection has been deleted on its own thread; only then is the
    // thread stopped and waited for.
    QMetaObject::invokeMethod(connection, [connection] { delete connection; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void KTSocketHandler::connectServerHost(const QJsonObject &joinMessage)
{
    // A second connect during a visit is ignored until disconnectServer ends it.
    if (m_visiting)
        return;
    const KTSettings &settings = KTSettings::sharedInstance();
    const QString host = settings.signalHost;
    if (host.isEmpty()) {
        qWarning("No signalling server is configured (servers/signal_host); the class runs without its events.");
        return;
    }
    QByteArray joinFrame;
    if (!joinMessage.isEmpty()) {
        joinFrame = KTSignalFraming::encode(joinMessage);
        // The visit still opens even without a join frame; the connection then sends none.
        if (joinFrame.isEmpty())
            qWarning("The join message is too long for the signalling frame; it is not sent.");
    }
    m_visiting = true;
    m_connected = false;
    // For example, connect gives epoch 1, disconnect gives 2 and a new connect gives 3. A message
    // or loss report still tagged 1 is then dropped in onMessages, onOpened and onLost.
    const quint64 epoch = ++m_epoch;
    const quint16 port = settings.signalPort;
    KTSignalConnection *connection = m_connection;
    QMetaObject::invokeMethod(
        connection, [connection, host, port, epoch, joinFrame] { connection->open(host, port, epoch, joinFrame); },
        Qt::QueuedConnection);
}

void KTSocketHandler::disconnectServer()
{
    m_visiting = false;
    m_connected = false;
    ++m_epoch;
    KTSignalConnection *connection = m_connection;
    QMetaObject::invokeMethod(connection, [connection] { connection->close(); }, Qt::QueuedConnection);
}

bool KTSocketHandler::sendMsgToServer(const QJsonObject &message)
{
    const QByteArray frame = KTSignalFraming::encode(message);
    if (frame.isEmpty()) {
        qWarning("A signalling message longer than 65,535 bytes is not sent.");
        return false;
    }
    KTSignalConnection *connection = m_connection;
    QMetaObject::invokeMethod(connection, [connection, frame] { connection->write(frame); }, Qt::QueuedConnection);
    // True only means the frame was posted. The connection drops it when no visit is under way and
    // holds it while connecting.
    return true;
}

void KTSocketHandler::handleSignal(const QJsonObject &message)
{
    static const QJsonValue heartbeat(QStringLiteral("HEARTBEAT"));
    // A message whose "event" field is "HEARTBEAT" is swallowed here and never reaches the
    // delegate.
    if (message.value(QLatin1StringView("event")) == heartbeat)
        return;
    if (KTSocketHandlerDelegate *delegate = m_delegate.get())
        delegate->signalSocketRecivedData(message);
}

void KTSocketHandler::setTimerSource(std::shared_ptr<KTSignalTimerSource> source)
{
    KTSignalConnection *connection = m_connection;
    // The connection makes its timers in open(), so the new source applies from the next connect.
    QMetaObject::invokeMethod(
        connection, [connection, source] { connection->setTimerSource(source); }, Qt::QueuedConnection);
}

void KTSocketHandler::onMessages(quint64 epoch, const QList<QJsonObject> &messages)
{
    for (const QJsonObject &message : messages) {
        // The delegate may end the visit while a batch is handed on.
        if (epoch != m_epoch || !m_visiting)
            return;
        handleSignal(message);
    }
}

void KTSocketHandler::onOpened(quint64 epoch, bool afterLoss)
{
    if (epoch != m_epoch || !m_visiting)
        return;
    m_connected = true;
    // The delegate hears only about reopenings after a loss, not about a visit's first connection.
    if (afterLoss) {
        if (KTSocketHandlerDelegate *delegate = m_delegate.get())
            delegate->signalSocketReconnected();
    }
}

void KTSocketHandler::onLost(quint64 epoch)
{
    if (epoch != m_epoch || !m_visiting)
        return;
    m_connected = false;
    if (KTSocketHandlerDelegate *delegate = m_delegate.get())
        delegate->signalSocketConnectionLost();
}
