#pragma once

#include "Framing.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

namespace fake {

// One frame received by the signalling server.
struct SignalMessage {
    int connection = 0;
    QByteArray payload;  // as it came off the wire
    QJsonObject json;    // empty when the payload is not a JSON object
    bool valid = false;  // the payload was non-empty UTF-8 holding a JSON object
};

// The signalling server: TCP, framed JSON both ways (see Framing). It records every frame
// each connection sends and lets tests or the demo send messages to one connection or all.
// Connections are numbered from 1 in the order they arrive; their records outlive them.
class SignalServer : public QObject {
    Q_OBJECT
public:
    explicit SignalServer(QObject *parent = nullptr);
    ~SignalServer() override;

    bool listen(quint16 port = 0);
    quint16 port() const { return m_server.serverPort(); }
    // Takes no new connections until listen() is called again (connecting is then refused);
    // open connections stay.
    void stopListening() { m_server.close(); }

    // Open connections, oldest first.
    QList<int> connections() const;
    int connectionCount() const { return int(m_sockets.size()); }
    // Every frame received, of one connection or of all of them, in arrival order.
    QList<SignalMessage> received(int connection) const;
    const QList<SignalMessage> &received() const { return m_received; }
    // The valid messages of all connections whose "event" (or sole top-level key, for
    // the client's own "SignalInit"/"SignalOpt"/"Heartbeat" wrappers) is `kind`.
    QList<QJsonObject> messagesOfKind(const QString &kind) const;
    void clearReceived() { m_received.clear(); }
    // Bytes read from all connections so far (tests of split frames wait for them).
    qint64 bytesRead() const { return m_bytesRead; }

    // Frames and sends a message; false when the connection is not open or the message too long.
    bool send(int connection, const QJsonObject &message);
    // Sends to every open connection; returns how many got it.
    int broadcast(const QJsonObject &message);
    // Writes bytes as they are (split or broken frames for the client's tests).
    bool sendRaw(int connection, const QByteArray &bytes);
    // Closes one connection from the server's side.
    void disconnectClient(int connection);

signals:
    void clientConnected(int connection);
    void messageReceived(const fake::SignalMessage &message);
    void clientDisconnected(int connection);

private:
    struct Peer {
        QTcpSocket *socket = nullptr;
        Framing framing;
    };
    void onConnection();
    void onReadyRead(int connection);

    QTcpServer m_server;
    QHash<int, Peer> m_sockets;
    QList<SignalMessage> m_received;
    int m_nextId = 1;
    qint64 m_bytesRead = 0;
};

} // namespace fake
