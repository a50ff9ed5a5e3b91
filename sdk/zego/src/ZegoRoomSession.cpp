/*
 * Runs one room login over a line-based JSON protocol. start queues the first step.
 * connectToServer opens a fresh socket for each attempt, and onConnected writes the login line
 * carrying an HMAC proof. onReadyRead cuts the buffer into newline-ended objects for handle, which
 * updates m_joined, m_known and m_pendingSends and emits the signals. onBroken fails pending sends
 * and arms the single-shot retry. end, close and logout set m_ended, and every later entry point
 * checks that flag. Each send is tracked by its caller's seq until a "sent" reply or a failure
 * settles it.
 */
#include "ZegoRoomSession.h"

#include <ZegoExpressEngine/ZegoExpressDefines.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QTcpSocket>
#include <QUrl>

namespace {

// A line longer than this is no message of the room service.
constexpr qsizetype kMaxLine = 256 * 1024;
// The limit is counted in UTF-8 bytes of one outgoing message and is checked in send.
constexpr qsizetype kMaxMessageBytes = 1024;

QJsonObject userJson(const ZegoUser &user)
{
    return QJsonObject{{QStringLiteral("id"), user.userID}, {QStringLiteral("name"), user.userName}};
}

ZegoUser userFrom(const QJsonValue &value)
{
    const QJsonObject o = value.toObject();
    return ZegoUser{o.value(QStringLiteral("id")).toString(), o.value(QStringLiteral("name")).toString()};
}

// Entries without an id are dropped. A value that is not an array gives an empty list.
QList<ZegoUser> usersFrom(const QJsonValue &value)
{
    QList<ZegoUser> users;
    for (const QJsonValue &v : value.toArray()) {
        const ZegoUser user = userFrom(v);
        if (!user.userID.isEmpty())
            users << user;
    }
    return users;
}

} // namespace

ZegoRoomSession::ZegoRoomSession(const Login &login, QObject *parent)
    : QObject(parent), m_login(login)
{
    // The timer is single-shot, so each break schedules one reconnection attempt.
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &ZegoRoomSession::connectToServer);
}

ZegoRoomSession::~ZegoRoomSession()
{
    // abort drops the connection without waiting for unsent data. The socket itself is a child of
    // the session.
    if (m_socket)
        m_socket->abort();
}

QByteArray ZegoRoomSession::proof(unsigned int appID, const QString &appSign, const QString &roomID,
                                  const QString &userID)
{
    // appSign is read as hex text, and the resulting bytes are the HMAC-SHA256 key.
    const QByteArray key = QByteArray::fromHex(appSign.toLatin1());
    // The signed text joins its three parts with newlines. For example, appID 42, room "r" and
    // user "u" give "42\nr\nu". The digest is returned as hex.
    const QByteArray text = QByteArray::number(appID) + '\n' + roomID.toUtf8() + '\n' + userID.toUtf8();
    return QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Sha256).toHex();
}

void ZegoRoomSession::start()
{
    // The work is queued, so stateChanged is only emitted after start has returned. A session
    // ended in the meantime does nothing.
    QMetaObject::invokeMethod(this, [this] {
        if (m_ended)
            return;
        emit stateChanged(ZegoRoomStateConnecting, ZegoErrorCode::Success);
        // With no server, the room is joined at once and no socket is ever opened.
        if (m_login.server.isEmpty()) {
            m_joined = true;
            emit stateChanged(ZegoRoomStateConnected, ZegoErrorCode::Success);
            return;
        }
        connectToServer();
    }, Qt::QueuedConnection);
}

void ZegoRoomSession::connectToServer()
{
    if (m_ended)
        return;
    // The old socket's connections are cut before its abort so that it cannot reach onBroken
    // again. It is deleted later because this may run inside one of its own signals.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    // A partial line left over from the old connection would spoil the first line of the new one.
    m_buffer.clear();
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, &ZegoRoomSession::onConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &ZegoRoomSession::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &ZegoRoomSession::onBroken);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &ZegoRoomSession::onBroken);
    const QUrl server(QStringLiteral("tcp://") + m_login.server);
    m_socket->connectToHost(server.host(), quint16(server.port(0)));
}

void ZegoRoomSession::onConnected()
{
    writeLine(QJsonObject{
        {QStringLiteral("op"), QStringLiteral("login")},
        {QStringLiteral("app_id"), qint64(m_login.appID)},
        {QStringLiteral("room"), m_login.roomID},
        {QStringLiteral("user"), userJson(m_login.user)},
        {QStringLiteral("proof"), QString::fromLatin1(proof(m_login.appID, m_login.appSign,
                                                            m_login.roomID, m_login.user.userID))},
    });
}

void ZegoRoomSession::onReadyRead()
{
    m_buffer += m_socket->readAll();
    qsizetype newline;
    // Both conditions are re-checked for every line, because handle can end the session partway
    // through the buffer (refused or kicked).
    while (!m_ended && m_socket && (newline = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(newline);
        m_buffer.remove(0, newline + 1);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        // Lines that are not valid JSON objects are skipped without a report.
        if (error.error == QJsonParseError::NoError && doc.isObject())
            handle(doc.object());
    }
    // A partial line longer than kMaxLine, with no newline yet, drops the connection.
    if (m_socket && m_buffer.size() > kMaxLine)
        m_socket->abort();
}

void ZegoRoomSession::handle(const QJsonObject &message)
{
    const QString op = message.value(QStringLiteral("op")).toString();
    // The "joined" reply also clears m_interrupted, so the next break is reported again.
    if (op == QLatin1String("joined")) {
        m_joined = true;
        m_interrupted = false;
        emit stateChanged(ZegoRoomStateConnected, ZegoErrorCode::Success);
        const QList<ZegoUser> now = usersFrom(message.value(QStringLiteral("users")));
        // After a reconnection only the difference to what was reported before counts.
        QList<ZegoUser> gone;
        QHash<QString, ZegoUser> nowById;
        for (const ZegoUser &u : now)
            nowById.insert(u.userID, u);
        // For example, if m_known is {a, b} and the server lists {b, c}, then gone is [a] and
        // added is [c].
        for (const ZegoUser &u : std::as_const(m_known))
            if (!nowById.contains(u.userID))
                gone << u;
        QList<ZegoUser> added;
        for (const ZegoUser &u : now)
            if (!m_known.contains(u.userID))
                added << u;
        // The known set is replaced outright by the server's list.
        m_known = nowById;
        if (m_login.userStatusNotify && !gone.isEmpty())
            emit usersChanged(ZegoUpdateTypeDelete, gone);
        if (m_login.userStatusNotify && !added.isEmpty())
            emit usersChanged(ZegoUpdateTypeAdd, added);
    } else if (op == QLatin1String("users")) {
        // Any type value other than that of ZegoUpdateTypeDelete counts as an add, including a
        // missing one.
        const auto type = message.value(QStringLiteral("type")).toInt() == ZegoUpdateTypeDelete
                              ? ZegoUpdateTypeDelete
                              : ZegoUpdateTypeAdd;
        const QList<ZegoUser> users = usersFrom(message.value(QStringLiteral("users")));
        for (const ZegoUser &u : users) {
            if (type == ZegoUpdateTypeAdd)
                m_known.insert(u.userID, u);
            else
                m_known.remove(u.userID);
        }
        if (m_login.userStatusNotify && !users.isEmpty())
            emit usersChanged(type, users);
    } else if (op == QLatin1String("message")) {
        ZegoBroadcastMessageInfo info;
        info.message = message.value(QStringLiteral("message")).toString();
        info.messageID = quint64(message.value(QStringLiteral("id")).toDouble());
        info.sendTime = quint64(message.value(QStringLiteral("time")).toDouble());
        info.fromUser = userFrom(message.value(QStringLiteral("from")));
        emit messagesReceived({info});
    } else if (op == QLatin1String("sent")) {
        const quint64 seq = quint64(message.value(QStringLiteral("seq")).toDouble());
        // A reply for a seq that is no longer pending, because it was already failed or never
        // sent, is ignored.
        if (m_pendingSends.removeOne(seq))
            emit messageSent(seq, message.value(QStringLiteral("error")).toInt(),
                             quint64(message.value(QStringLiteral("id")).toDouble()));
    } else if (op == QLatin1String("refused")) {
        const int error = message.value(QStringLiteral("error")).toInt();
        // An error of 0, or a missing one, becomes RoomAuthenticationFailed.
        end(error ? error : ZegoErrorCode::RoomAuthenticationFailed);
    } else if (op == QLatin1String("kicked")) {
        end(ZegoErrorCode::RoomKickedOut);
    }
}

void ZegoRoomSession::onBroken()
{
    // A break can raise both errorCode and disconnected. A retry that is already armed means this
    // break has been handled.
    if (m_ended || m_retry.isActive())
        return;
    failPendingSends(ZegoErrorCode::RoomNetworkInterrupted);
    // Connecting is reported once per interruption, not once per failed attempt. The next "joined"
    // reply resets this.
    if (!m_interrupted) {
        m_interrupted = true;
        m_joined = false;
        emit stateChanged(ZegoRoomStateConnecting, ZegoErrorCode::RoomNetworkInterrupted);
    }
    m_retry.start(m_login.retryDelayMs);
}

void ZegoRoomSession::end(int errorCode)
{
    // Pending sends fail with errorCode, or with MessageNotInRoom when errorCode is 0.
    // Disconnected is reported with the raw code.
    close(errorCode ? errorCode : ZegoErrorCode::MessageNotInRoom);
    emit stateChanged(ZegoRoomStateDisconnected, errorCode);
}

void ZegoRoomSession::close(int sendError)
{
    // m_ended is set first, so the retry slot, start and later sends all stop.
    m_ended = true;
    m_joined = false;
    m_retry.stop();
    failPendingSends(sendError);
    if (m_socket) {
        // The slots are cut so that closing does not reach onBroken. flush and disconnectFromHost
        // let a logout line already written still go out. The socket is not deleted here.
        m_socket->disconnect(this);
        m_socket->flush();
        m_socket->disconnectFromHost();
    }
}

void ZegoRoomSession::logout()
{
    if (m_ended)
        return;
    // The logout line is written only on a live connection. Otherwise the session is just closed.
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
        writeLine(QJsonObject{{QStringLiteral("op"), QStringLiteral("logout")}});
    close(ZegoErrorCode::MessageNotInRoom);
}

bool ZegoRoomSession::send(const QString &message, quint64 seq, int *error)
{
    // Empty messages are rejected. So are messages over 1024 bytes in UTF-8: for example, 400
    // characters of three bytes each make 1200 bytes.
    if (message.isEmpty() || message.toUtf8().size() > kMaxMessageBytes) {
        *error = ZegoErrorCode::MessageInvalid;
        return false;
    }
    if (m_ended || !m_joined) {
        *error = ZegoErrorCode::MessageNotInRoom;
        return false;
    }
    // In a local room each send succeeds with a local id counted from 1. The success is emitted
    // queued.
    if (m_login.server.isEmpty()) {
        const unsigned long long id = ++m_localMessageId;
        QMetaObject::invokeMethod(this, [this, seq, id] {
            emit messageSent(seq, ZegoErrorCode::Success, id);
        }, Qt::QueuedConnection);
        return true;
    }
    // The seq stays pending until a "sent" reply, a break or a close.
    m_pendingSends << seq;
    writeLine(QJsonObject{{QStringLiteral("op"), QStringLiteral("send")},
                          {QStringLiteral("seq"), qint64(seq)},
                          {QStringLiteral("message"), message}});
    return true;
}

void ZegoRoomSession::writeLine(const QJsonObject &message)
{
    if (m_socket)
        m_socket->write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
}

void ZegoRoomSession::failPendingSends(int errorCode)
{
    // The list is emptied before emitting, so a slot that sends again adds to a fresh list rather
    // than to the one being failed.
    const QList<quint64> pending = std::exchange(m_pendingSends, {});
    for (quint64 seq : pending)
        emit messageSent(seq, errorCode, 0);
}
