#pragma once

#include "classroom/KTSignalTimer.h"
#include "classroom/KTSocketHandlerDelegate.h"
#include "platform/KTWeakDelegate.h"

#include <QJsonObject>
#include <QList>
#include <QObject>

#include <memory>

class KTSignalConnection;
class QThread;

// The live class's signalling client: one framed TCP connection per visit to the server named
// by the settings "signal_host" and "signal_port". It announces the student, sends the
// student's operations and a heartbeat, and hands the teacher's events to its delegate.
//
// The socket, the heartbeat and the reopening run on a thread of the client's own; the
// operations below and every delegate call belong to the GUI thread, except
// sendMsgToServer, which any thread may call.
//
// A connection that the server or the network closes during a visit is reopened after a
// growing pause (1, 2, 4 … 30 s; back to 1 s once a connection has lasted a heartbeat
// period): the join message goes first again, the heartbeat starts again at once, and what
// the student sends meanwhile is held and follows the join.
class KTSocketHandler : public QObject {
    Q_OBJECT
public:
    // The one client of the run.
    static KTSocketHandler *shareInstance();
    ~KTSocketHandler() override;

    KTSocketHandlerDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(KTSocketHandlerDelegate *delegate) { m_delegate = delegate; }

    // Starts a visit: connects to the signalling server and writes `joinMessage` (when not
    // empty) first on the connection, and first again on every connection reopened during
    // the visit. Messages sent before the connection opens are held and follow it in order.
    // A visit already under way is not touched.
    void connectServerHost(const QJsonObject &joinMessage = {});
    // Ends the visit: closes the connection, stops the heartbeat and the reopening, and drops
    // what was held, half read or not yet handed on. Nothing more reaches the server or the
    // delegate from this visit.
    void disconnectServer();
    // Frames and writes one message (held while the connection opens, dropped outside a visit).
    // False when the message cannot be sent at all: its text exceeds 65,535 bytes.
    bool sendMsgToServer(const QJsonObject &message);
    // One incoming message: the server's "HEARTBEAT" stops here, the rest go to the delegate.
    void handleSignal(const QJsonObject &message);

    // True while a visit is under way (connected, connecting or waiting to reconnect).
    bool isVisiting() const { return m_visiting; }
    // True while the visit's connection is open, as last reported by the socket's thread.
    bool isConnected() const { return m_connected; }

    // The clock of the heartbeat and of the reopening, from the next visit on (tests move it
    // by hand); none restores the event loop's.
    void setTimerSource(std::shared_ptr<KTSignalTimerSource> source);

private:
    KTSocketHandler();

    void onMessages(quint64 epoch, const QList<QJsonObject> &messages);
    void onOpened(quint64 epoch, bool afterLoss);
    void onLost(quint64 epoch);

    QThread *m_thread = nullptr;
    KTSignalConnection *m_connection = nullptr;
    KTWeakDelegate<KTSocketHandlerDelegate> m_delegate;
    // Visits are numbered, so that what the socket's thread reports about an ended visit
    // is recognised and dropped.
    quint64 m_epoch = 0;
    bool m_visiting = false;
    bool m_connected = false;
};
