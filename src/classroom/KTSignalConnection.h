#pragma once

#include "classroom/KTSignalFraming.h"
#include "classroom/KTSignalTimer.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QTcpSocket;

// The signalling connection itself, on a thread of its own: the socket, the heartbeat and the
// reopening after a loss all live and fire there. KTSocketHandler drives it with queued calls
// and hears it through queued signals; nothing else touches it.
class KTSignalConnection : public QObject {
    Q_OBJECT
public:
    static constexpr int kHeartBeatInterval = 10000;
    static constexpr int kLongestReconnectDelay = 30000;

    explicit KTSignalConnection(QObject *parent = nullptr);
    ~KTSignalConnection() override;

    // Pause before reopening attempt `attempt` (0 first): 1, 2, 4 … seconds, at most 30.
    static int reconnectDelay(int attempt);
    static QByteArray heartBeatFrame();

    // Opens the connection of one visit (tagged `epoch` in everything it reports); `joinFrame`,
    // when not empty, goes first on every connection of the visit.
    void open(const QString &host, quint16 port, quint64 epoch, const QByteArray &joinFrame);
    // Ends the visit: closes the connection, stops the heartbeat and the reopening, and drops
    // whatever was held or half read.
    void close();
    // Writes a frame now when the connection is open; holds it, in order, while a connection
    // is being opened or reopened; drops it when no visit is under way.
    void write(const QByteArray &frame);
    // Replaces the clock behind the heartbeat and the reopening, from the next visit on.
    void setTimerSource(std::shared_ptr<KTSignalTimerSource> source);

signals:
    void messagesReceived(quint64 epoch, const QList<QJsonObject> &messages);
    void connectionOpened(quint64 epoch, bool afterLoss);
    void connectionLost(quint64 epoch);

private:
    enum class State { Idle, Connecting, Open, Waiting };

    void attempt();
    void keepBeat();
    void stopBeat();
    void handleSocketEachReciveData(const QByteArray &bytes);
    void onStateChanged(QAbstractSocket::SocketState socketState);
    void onConnected();
    void onClosed();

    QTcpSocket *m_signalSocket = nullptr;
    std::shared_ptr<KTSignalTimerSource> m_timers;
    std::unique_ptr<KTSignalTimer> m_heartBeatTimer;
    std::unique_ptr<KTSignalTimer> m_reconnectTimer;
    KTSignalFrameReader m_reader;
    QList<QByteArray> m_held;
    QByteArray m_joinFrame;
    QString m_host;
    quint16 m_port = 0;
    quint64 m_epoch = 0;
    State m_state = State::Idle;
    int m_attempt = 0;
    bool m_lossReported = false;
};
