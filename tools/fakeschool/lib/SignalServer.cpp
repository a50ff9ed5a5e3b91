/*
 * Runs the TCP side of the signalling server: onConnection numbers and registers each accepted
 * socket, onReadyRead feeds its bytes through that socket's own Framing and records every whole
 * payload, and the send methods write frames back. m_sockets maps connection number to socket and
 * framing state only while the socket is open, whereas m_received keeps every message, so queries
 * by connection still work after it closes. The disconnected handler is the one place entries
 * leave m_sockets.
 */
#include "SignalServer.h"

#include <QTcpSocket>
#include <algorithm>

namespace fake {

SignalServer::SignalServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &SignalServer::onConnection);
}

SignalServer::~SignalServer()
{
    // Cuts the sockets' links to this server first, so sockets closing as they are destroyed with
    // it do not run the disconnected handler against a server being torn down.
    for (const Peer &p : std::as_const(m_sockets))
        p.socket->disconnect(this);
    m_sockets.clear();
}

bool SignalServer::listen(quint16 port)
{
    // Loopback only; port 0 lets the system choose, and port() then reports the chosen port.
    return m_server.listen(QHostAddress::LocalHost, port);
}

QList<int> SignalServer::connections() const
{
    // QHash keys come in no set order; ids rise with arrival, so sorting gives oldest first.
    QList<int> ids = m_sockets.keys();
    std::sort(ids.begin(), ids.end());
    return ids;
}

QList<SignalMessage> SignalServer::received(int connection) const
{
    QList<SignalMessage> out;
    for (const SignalMessage &m : m_received)
        if (m.connection == connection)
            out.append(m);
    return out;
}

QList<QJsonObject> SignalServer::messagesOfKind(const QString &kind) const
{
    QList<QJsonObject> out;
    for (const SignalMessage &m : m_received) {
        if (!m.valid)
            continue;
        const bool isEvent = m.json.value(QStringLiteral("event")).toString() == kind;
        // Matches {"event": kind, ...} or a one-key wrapper {kind: {...}}; {"Heartbeat": {}}
        // matches "Heartbeat", but not once a second key is present.
        const bool isWrapper = m.json.size() == 1 && m.json.contains(kind);
        if (isEvent || isWrapper)
            out.append(m.json);
    }
    return out;
}

bool SignalServer::send(int connection, const QJsonObject &message)
{
    const QByteArray frame = Framing::encode(message);
    // An empty frame from encode means the message was refused; nothing is then written.
    return !frame.isEmpty() && sendRaw(connection, frame);
}

int SignalServer::broadcast(const QJsonObject &message)
{
    int sent = 0;
    for (int id : connections())
        sent += send(id, message) ? 1 : 0;
    return sent;
}

bool SignalServer::sendRaw(int connection, const QByteArray &bytes)
{
    const auto it = m_sockets.constFind(connection);
    // Unknown ids and sockets no longer connected fail without writing.
    if (it == m_sockets.constEnd() || it->socket->state() != QAbstractSocket::ConnectedState)
        return false;
    // True only when write accepted every byte.
    return it->socket->write(bytes) == bytes.size();
}

void SignalServer::disconnectClient(int connection)
{
    const auto it = m_sockets.constFind(connection);
    // Only asks the socket to close; the entry leaves m_sockets later, in the disconnected
    // handler.
    if (it != m_sockets.constEnd())
        it->socket->disconnectFromHost();
}

void SignalServer::onConnection()
{
    // Loops because one newConnection signal can stand for several pending sockets.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        const int id = m_nextId++;
        socket->setParent(this);
        m_sockets.insert(id, Peer{socket, {}});
        connect(socket, &QTcpSocket::readyRead, this, [this, id] { onReadyRead(id); });
        // Removes the entry and defers deletion, since the socket is still emitting this signal.
        connect(socket, &QTcpSocket::disconnected, this, [this, id, socket] {
            m_sockets.remove(id);
            socket->deleteLater();
            emit clientDisconnected(id);
        });
        emit clientConnected(id);
    }
}

void SignalServer::onReadyRead(int connection)
{
    auto it = m_sockets.find(connection);
    if (it == m_sockets.end())
        return;
    const QByteArray bytes = it->socket->readAll();
    // Counted before framing, so bytes of an unfinished frame are included.
    m_bytesRead += bytes.size();
    // Framing keeps the unfinished tail between reads, so feed returns only whole payloads, none
    // while a frame is still split.
    const QList<QByteArray> payloads = it->framing.feed(bytes);
    for (const QByteArray &payload : payloads) {
        SignalMessage m;
        m.connection = connection;
        m.payload = payload;
        if (const auto json = Framing::decode(payload)) {
            m.json = *json;
            m.valid = true;
        }
        // Recorded even when the payload is not a JSON object, with valid left false.
        m_received.append(m);
        emit messageReceived(m);
    }
}

} // namespace fake
