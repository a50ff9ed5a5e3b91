/*
 * Runs a loopback TCP relay for chat rooms in which each connection is a Peer, keyed by an integer
 * id, that exchanges newline-terminated JSON objects. A client joins with a login line carrying an
 * HMAC-SHA256 proof over the application id, room and user id, keyed by the hex-decoded appSign,
 * then sends messages or logs out. The relay answers the sender and announces joins, leaves and
 * messages to the other peers in the room. Visitors are members added by the host program with no
 * socket, and messages are kept per room. m_joinOrder fixes the order of members and broadcast
 * recipients.
 */
#include "RoomRelay.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QTcpSocket>

namespace fake {

namespace {

// The SDK's error codes (sdk/zego/README.md).
constexpr int kInvalidParameter = 1002001;
constexpr int kAuthenticationFailed = 1002033;
constexpr int kMessageInvalid = 1008001;
constexpr int kMessageNotInRoom = 1008002;

// Limits buffered bytes that have no newline yet; kMaxMessageBytes counts UTF-8 bytes, and
// kMaxIdLength counts QString characters.
constexpr qsizetype kMaxLine = 256 * 1024;
constexpr qsizetype kMaxMessageBytes = 1024;
constexpr qsizetype kMaxIdLength = 128;

QJsonObject memberJson(const RoomRelay::Member &m)
{
    return QJsonObject{{QStringLiteral("id"), m.id}, {QStringLiteral("name"), m.name}};
}

// Callers pass type 0 for a member arriving and type 1 for one leaving.
QJsonObject usersUpdate(int type, const RoomRelay::Member &m)
{
    return QJsonObject{{QStringLiteral("op"), QStringLiteral("users")},
                       {QStringLiteral("type"), type},
                       {QStringLiteral("users"), QJsonArray{memberJson(m)}}};
}

QByteArray proofOf(unsigned int appID, const QString &appSign, const QString &room, const QString &userId)
{
    // With appID 123456789, room r1 and user u7, the signed text is 123456789, r1 and u7 joined by
    // newlines.
    const QByteArray text = QByteArray::number(appID) + '\n' + room.toUtf8() + '\n' + userId.toUtf8();
    return QMessageAuthenticationCode::hash(text, QByteArray::fromHex(appSign.toLatin1()),
                                            QCryptographicHash::Sha256).toHex();
}

} // namespace

RoomRelay::RoomRelay(QObject *parent) : QObject(parent)
{
    // A fresh application for every school, so no signature is ever committed anywhere.
    QByteArray sign(32, Qt::Uninitialized);
    // 32 random bytes become a 64-character hex key.
    QRandomGenerator::system()->generate(sign.begin(), sign.end());
    m_appSign = QString::fromLatin1(sign.toHex());
    // The id falls in 100000000 to 999999999, always nine decimal digits.
    m_appID = 100000000u + QRandomGenerator::system()->bounded(900000000u);
    connect(&m_server, &QTcpServer::newConnection, this, &RoomRelay::onConnection);
}

RoomRelay::~RoomRelay()
{
    // Cutting the sockets' connections here stops their disconnected handlers from calling leave
    // on a relay that is being destroyed.
    for (Peer &p : m_peers)
        p.socket->disconnect(this);
}

bool RoomRelay::listen(quint16 port)
{
    // Binds to the loopback interface only.
    return m_server.listen(QHostAddress::LocalHost, port);
}

QString RoomRelay::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

void RoomRelay::setApplication(unsigned int appID, const QString &appSign)
{
    m_appID = appID;
    m_appSign = appSign;
}

QList<RoomRelay::Member> RoomRelay::members(const QString &room) const
{
    QList<Member> out;
    // Connected peers come first in join order, followed by visitors in the order they were added.
    for (int id : peersIn(room))
        out << m_peers.value(id).member;
    return out + m_visitors.value(room);
}

QList<int> RoomRelay::peersIn(const QString &room) const
{
    QList<int> out;
    for (int id : m_joinOrder)
        if (m_peers.value(id).room == room)
            out << id;
    return out;
}

void RoomRelay::addVisitor(const QString &room, const Member &member)
{
    m_visitors[room].append(member);
    tellRoom(room, usersUpdate(0, member), 0);
    emit membersChanged(room);
}

void RoomRelay::removeVisitor(const QString &room, const QString &id)
{
    // An unknown room or id changes nothing and emits no signal.
    QList<Member> &visitors = m_visitors[room];
    for (qsizetype i = 0; i < visitors.size(); ++i) {
        if (visitors.at(i).id == id) {
            const Member gone = visitors.takeAt(i);
            tellRoom(room, usersUpdate(1, gone), 0);
            emit membersChanged(room);
            return;
        }
    }
}

void RoomRelay::say(const QString &room, const Member &from, const QString &text)
{
    // Message ids increase across all rooms, and history is kept even when no peer is present.
    Message m{++m_nextMessageId, QDateTime::currentMSecsSinceEpoch(), from, text};
    m_messages[room].append(m);
    int sender = 0;
    // A peer with the sender's member id is left out of the broadcast and receives its own sent
    // reply instead; if several match, the last one is excluded.
    for (int id : peersIn(room))
        if (m_peers.value(id).member.id == from.id)
            sender = id;
    tellRoom(room,
             QJsonObject{{QStringLiteral("op"), QStringLiteral("message")},
                         {QStringLiteral("id"), qint64(m.id)},
                         {QStringLiteral("time"), m.time},
                         {QStringLiteral("from"), memberJson(from)},
                         {QStringLiteral("message"), text}},
             sender);
    emit messagePassed(room);
}

void RoomRelay::dropConnections()
{
    // Keys are copied and rechecked because abort can emit disconnected at once, and that handler
    // removes entries from m_peers.
    const QList<int> ids = m_peers.keys();
    for (int id : ids)
        if (m_peers.contains(id))
            m_peers[id].socket->abort();
}

void RoomRelay::forgetRooms()
{
    // Only visitors and history are cleared; connected peers stay in their rooms.
    m_visitors.clear();
    m_messages.clear();
}

void RoomRelay::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        const int id = m_nextPeer++;
        m_peers.insert(id, Peer{socket, {}, {}, {}, false});
        connect(socket, &QTcpSocket::readyRead, this, [this, id] { onReadyRead(id); });
        // The peer leaves with a notice to the room before its entry is erased; deleteLater is
        // used because this runs inside the socket's own signal.
        connect(socket, &QTcpSocket::disconnected, this, [this, id, socket] {
            leave(id, true);
            m_peers.remove(id);
            socket->deleteLater();
        });
    }
}

void RoomRelay::onReadyRead(int id)
{
    if (!m_peers.contains(id))
        return;
    Peer &peer = m_peers[id];
    peer.buffer += peer.socket->readAll();
    qsizetype newline;
    // The peer is looked up again on every line because handling a line can close the connection
    // and remove or move entries in m_peers. Lines that are not JSON objects are dropped silently.
    while (m_peers.contains(id) && (newline = m_peers[id].buffer.indexOf('\n')) >= 0) {
        QByteArray &buffer = m_peers[id].buffer;
        const QByteArray line = buffer.left(newline);
        buffer.remove(0, newline + 1);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        if (error.error == QJsonParseError::NoError && doc.isObject())
            handle(id, doc.object());
    }
    // An unfinished line longer than kMaxLine closes the connection.
    if (m_peers.contains(id) && m_peers[id].buffer.size() > kMaxLine)
        m_peers[id].socket->abort();
}

void RoomRelay::handle(int id, const QJsonObject &message)
{
    const QString op = message.value(QStringLiteral("op")).toString();
    Peer &peer = m_peers[id];
    // Unknown ops get no reply.
    if (op == QLatin1String("login")) {
        login(id, message);
    } else if (op == QLatin1String("logout")) {
        leave(id, true);
        peer.socket->disconnectFromHost();
    } else if (op == QLatin1String("send")) {
        // seq is echoed back unchanged so the client can match the reply to its send.
        const QJsonValue seq = message.value(QStringLiteral("seq"));
        const QString text = message.value(QStringLiteral("message")).toString();
        int error = 0;
        if (!peer.joined)
            error = kMessageNotInRoom;
        else if (text.isEmpty() || text.toUtf8().size() > kMaxMessageBytes)
            error = kMessageInvalid;
        if (!error)
            say(peer.room, peer.member, text);
        // On success, m_nextMessageId is the id that say just assigned.
        write(id, QJsonObject{{QStringLiteral("op"), QStringLiteral("sent")},
                              {QStringLiteral("seq"), seq},
                              {QStringLiteral("error"), error},
                              {QStringLiteral("id"), error ? 0 : qint64(m_nextMessageId)}});
    }
}

void RoomRelay::login(int id, const QJsonObject &message)
{
    Peer &peer = m_peers[id];
    // A second login on a connection that has already joined is ignored without a reply.
    if (peer.joined)
        return;
    const QString room = message.value(QStringLiteral("room")).toString();
    const QJsonObject user = message.value(QStringLiteral("user")).toObject();
    const Member member{user.value(QStringLiteral("id")).toString(), user.value(QStringLiteral("name")).toString()};
    int error = 0;
    // Parameters are checked before the proof. Every refusal is counted, answered with a refused
    // line, and ends the connection.
    if (room.isEmpty() || room.size() > kMaxIdLength || member.id.isEmpty() || member.id.size() > kMaxIdLength)
        error = kInvalidParameter;
    else if (message.value(QStringLiteral("app_id")).toDouble() != double(m_appID)
             || message.value(QStringLiteral("proof")).toString().toLatin1()
                    != proofOf(m_appID, m_appSign, room, member.id))
        error = kAuthenticationFailed;
    if (error) {
        ++m_refused;
        write(id, QJsonObject{{QStringLiteral("op"), QStringLiteral("refused")}, {QStringLiteral("error"), error}});
        peer.socket->disconnectFromHost();
        return;
    }

    // The same user logging in again ends the earlier login; the others see no change.
    bool replaced = false;
    for (int other : peersIn(room)) {
        if (m_peers.value(other).member.id != member.id)
            continue;
        write(other, QJsonObject{{QStringLiteral("op"), QStringLiteral("kicked")}});
        // Leaving with tellOthers false, and the skipped announcement below, mean that the room
        // sees no leave or join for a re-login.
        leave(other, false);
        m_peers[other].socket->disconnectFromHost();
        replaced = true;
    }
    // The list is taken after the old login leaves and before this one joins, so it includes
    // visitors but never the joining user.
    QJsonArray present;
    for (const Member &m : members(room))
        present.append(memberJson(m));
    // Closing the other connection may have emptied its slot and moved this one.
    Peer &joining = m_peers[id];
    joining.room = room;
    joining.member = member;
    joining.joined = true;
    // The joiner goes to the end of the join order, which places it last among peers in members().
    m_joinOrder << id;
    write(id, QJsonObject{{QStringLiteral("op"), QStringLiteral("joined")}, {QStringLiteral("users"), present}});
    if (!replaced)
        tellRoom(room, usersUpdate(0, member), id);
    emit membersChanged(room);
}

void RoomRelay::leave(int id, bool tellOthers)
{
    // A peer that never joined or has already left is ignored, so the disconnect after a logout
    // sends no second notice.
    if (!m_peers.contains(id) || !m_peers[id].joined)
        return;
    Peer &peer = m_peers[id];
    peer.joined = false;
    m_joinOrder.removeAll(id);
    // The room is cleared on the peer while the old name is kept for the notice.
    const QString room = std::exchange(peer.room, QString());
    if (tellOthers)
        tellRoom(room, usersUpdate(1, peer.member), id);
    emit membersChanged(room);
}

void RoomRelay::write(int id, const QJsonObject &message)
{
    // Writes to a peer that is already gone are dropped. Each message is one compact line ending
    // in '\n', the same framing that onReadyRead reads.
    if (m_peers.contains(id))
        m_peers[id].socket->write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
}

void RoomRelay::tellRoom(const QString &room, const QJsonObject &message, int except)
{
    for (int id : peersIn(room))
        if (id != except)
            write(id, message);
}

} // namespace fake
