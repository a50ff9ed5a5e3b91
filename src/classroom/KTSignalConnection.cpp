/*
 * A TCP client for one signalling visit at a time. open() stores the host, port, epoch and join
 * frame, makes a heartbeat timer and a reopening timer from the current timer source, and starts
 * connecting. From then on, socket state changes drive the state machine: Idle, then Connecting,
 * then Open, and after a loss Waiting, until the reopening timer calls attempt() again. While the
 * state is Connecting or Waiting, written frames are held; once the connection is open they go out
 * after the join frame. Incoming bytes are cut into messages only while Open, and close() returns
 * everything to Idle.
 */
#include "KTSignalConnection.h"

#include <QTcpSocket>

#include <algorithm>
#include <utility>

KTSignalConnection::KTSignalConnection(QObject *parent)
    : QObject(parent), m_signalSocket(new QTcpSocket(this)),
      m_timers(std::make_shared<KTSignalSystemTimerSource>())
{
    // LowDelayOption turns off Nagle's algorithm, so a short frame such as a heartbeat goes out at
    // once instead of waiting to be merged.
    m_signalSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_signalSocket, &QTcpSocket::stateChanged, this, &KTSignalConnection::onStateChanged);
    connect(m_signalSocket, &QTcpSocket::readyRead, this,
            [this] { handleSocketEachReciveData(m_signalSocket->readAll()); });
}

KTSignalConnection::~KTSignalConnection()
{
    // Idle is set before abort(), so the Unconnected state change that abort() causes finds Idle
    // in onClosed and neither reports a loss nor schedules a reopening.
    m_state = State::Idle;
    m_signalSocket->abort();
}

int KTSignalConnection::reconnectDelay(int attempt)
{
    const int shift = std::clamp(attempt, 0, 5);
    // The delay doubles from one second. Attempt 0 gives 1000 ms and attempt 4 gives 16000 ms.
    // Attempt 5, and anything clamped to 5, gives 32000 ms, which is capped to 30000.
    return std::min(1000 << shift, kLongestReconnectDelay);
}

QByteArray KTSignalConnection::heartBeatFrame()
{
    static const QByteArray frame = KTSignalFraming::encode(
        QJsonObject{{QStringLiteral("Heartbeat"), QJsonObject{{QStringLiteral("ping"), QStringLiteral("ping")}}}});
    return frame;
}

void KTSignalConnection::open(const QString &host, quint16 port, quint64 epoch, const QByteArray &joinFrame)
{
    // A second open() during a visit is ignored; close() has to come first.
    if (m_state != State::Idle)
        return;
    // A socket still closing from the last visit would refuse to connect.
    if (m_signalSocket->state() != QAbstractSocket::UnconnectedState)
        m_signalSocket->abort();
    m_host = host;
    m_port = port;
    m_epoch = epoch;
    m_joinFrame = joinFrame;
    m_attempt = 0;
    m_lossReported = false;
    // Timers come anew from the current source with each visit.
    m_heartBeatTimer = m_timers->createTimer([this] {
        if (m_state != State::Open)
            return;
        // A connection that has lasted a whole period counts as back: the next loss starts
        // again with the shortest pause. One that the server closes at once keeps the pause
        // growing, so a server that turns the client away is not hammered.
        m_attempt = 0;
        write(heartBeatFrame());
    });
    m_reconnectTimer = m_timers->createTimer([this] {
        // A fire that comes after close() or after a successful reconnect finds another state and
        // does nothing.
        if (m_state == State::Waiting)
            attempt();
    });
    attempt();
}

void KTSignalConnection::close()
{
    // Idle is set first so that the Unconnected state change caused by disconnectFromHost is
    // ignored by onClosed and starts no reopening.
    m_state = State::Idle;
    stopBeat();
    if (m_reconnectTimer)
        m_reconnectTimer->stop();
    m_held.clear();
    m_joinFrame.clear();
    m_reader.clear();
    // Lets what was already written reach the server, then closes.
    if (m_signalSocket->state() != QAbstractSocket::UnconnectedState)
        m_signalSocket->disconnectFromHost();
}

void KTSignalConnection::write(const QByteArray &frame)
{
    switch (m_state) {
    case State::Open:
        m_signalSocket->write(frame);
        break;
    case State::Connecting:
    case State::Waiting:
        m_held.append(frame);
        break;
    case State::Idle:
        break;
    }
}

void KTSignalConnection::setTimerSource(std::shared_ptr<KTSignalTimerSource> source)
{
    // A null source falls back to the event-loop timers. The change takes effect when open() next
    // creates the timers.
    m_timers = source ? std::move(source) : std::make_shared<KTSignalSystemTimerSource>();
}

void KTSignalConnection::attempt()
{
    m_state = State::Connecting;
    m_signalSocket->connectToHost(m_host, m_port);
}

void KTSignalConnection::keepBeat()
{
    if (m_heartBeatTimer->isActive())
        return;
    // The heartbeat repeats every 10 s, and the first beat is written at once. A timer that is
    // already running is left as it is, so a second call neither resets the period nor sends an
    // extra beat.
    m_heartBeatTimer->start(kHeartBeatInterval, true);
    write(heartBeatFrame());
}

void KTSignalConnection::stopBeat()
{
    if (m_heartBeatTimer)
        m_heartBeatTimer->stop();
}

void KTSignalConnection::handleSocketEachReciveData(const QByteArray &bytes)
{
    // Bytes that arrive in any other state are dropped rather than buffered.
    if (m_state != State::Open)
        return;
    QList<QJsonObject> messages = m_reader.feed(bytes);
    if (!messages.isEmpty())
        emit messagesReceived(m_epoch, messages);
}

void KTSignalConnection::onStateChanged(QAbstractSocket::SocketState socketState)
{
    if (socketState == QAbstractSocket::ConnectedState)
        onConnected();
    else if (socketState == QAbstractSocket::UnconnectedState)
        onClosed();
}

void KTSignalConnection::onConnected()
{
    // A connection that completes after close() (state Idle) is aborted and never used.
    if (m_state != State::Connecting) {
        m_signalSocket->abort();
        return;
    }
    m_state = State::Open;
    // The flag is read before it is cleared so connectionOpened can tell a reopening apart from
    // the visit's first connection.
    const bool afterLoss = m_lossReported;
    m_lossReported = false;
    if (!m_joinFrame.isEmpty())
        m_signalSocket->write(m_joinFrame);
    // Frames go out in this order: join frame, then held frames in the order written, then the
    // first heartbeat.
    const QList<QByteArray> held = std::exchange(m_held, {});
    for (const QByteArray &frame : held)
        m_signalSocket->write(frame);
    keepBeat();
    emit connectionOpened(m_epoch, afterLoss);
}

// A failed connect and a dropped open connection both arrive here from Connecting or Open. Only
// the first loss in a run of failures is reported; onConnected clears the flag.
void KTSignalConnection::onClosed()
{
    if (m_state == State::Idle || m_state == State::Waiting)
        return;
    stopBeat();
    m_reader.clear();
    if (!m_lossReported) {
        m_lossReported = true;
        emit connectionLost(m_epoch);
    }
    m_state = State::Waiting;
    // The delay uses the count before the increment. The first loss waits 1 s, then failed
    // attempts wait 2, 4, 8 and so on. The count stops at 16, which reconnectDelay clamps to 5
    // anyway.
    m_reconnectTimer->start(reconnectDelay(m_attempt), false);
    m_attempt = std::min(m_attempt + 1, 16);
}
