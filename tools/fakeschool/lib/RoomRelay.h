#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

namespace fake {

// The live-streaming SDK's room service: rooms of users who see each other enter and leave
// and pass broadcast messages. TCP, one line of compact JSON per message; the protocol is
// written down in sdk/zego/README.md. A login must name the school's application id and prove
// the application signature. Nobody hears their own entry or their own messages.
// Visitors are members without a connection, for tests and for a person trying the chat alone.
class RoomRelay : public QObject {
    Q_OBJECT
public:
    struct Member {
        QString id;
        QString name;
        friend bool operator==(const Member &, const Member &) = default;
    };
    struct Message {
        quint64 id = 0;
        qint64 time = 0; // ms since the epoch
        Member from;
        QString text;
    };

    explicit RoomRelay(QObject *parent = nullptr);
    ~RoomRelay() override;

    bool listen(quint16 port = 0);
    quint16 port() const { return m_server.serverPort(); }
    QString address() const; // host:port

    unsigned int appID() const { return m_appID; }
    QString appSign() const { return m_appSign; }
    void setApplication(unsigned int appID, const QString &appSign);

    // Members of a room in the order they entered, visitors included.
    QList<Member> members(const QString &room) const;
    // Every message passed in a room, oldest first.
    QList<Message> messages(const QString &room) const { return m_messages.value(room); }
    int connectionCount() const { return int(m_peers.size()); }
    // Logins refused so far (wrong application, wrong proof, bad ids).
    int refusedLogins() const { return m_refused; }

    void addVisitor(const QString &room, const Member &member);
    void removeVisitor(const QString &room, const QString &id);
    // A message from a member (a visitor or not) to everybody else in the room.
    void say(const QString &room, const Member &from, const QString &text);
    // Breaks every connection, as a network failure would.
    void dropConnections();
    // Forgets the visitors and the messages of every room.
    void forgetRooms();

signals:
    void membersChanged(const QString &room);
    void messagePassed(const QString &room);

private:
    struct Peer {
        QTcpSocket *socket = nullptr;
        QByteArray buffer;
        QString room;
        Member member;
        bool joined = false;
    };
    void onConnection();
    void onReadyRead(int peer);
    void handle(int peer, const QJsonObject &message);
    void login(int peer, const QJsonObject &message);
    void leave(int peer, bool tellOthers);
    void write(int peer, const QJsonObject &message);
    // Sends to every connection in `room` except `except` (0 for none).
    void tellRoom(const QString &room, const QJsonObject &message, int except);
    QList<int> peersIn(const QString &room) const;

    QTcpServer m_server;
    QHash<int, Peer> m_peers;
    QHash<QString, QList<Member>> m_visitors;
    QHash<QString, QList<Message>> m_messages;
    QList<int> m_joinOrder;
    unsigned int m_appID = 0;
    QString m_appSign;
    quint64 m_nextMessageId = 0;
    int m_nextPeer = 1;
    int m_refused = 0;
};

} // namespace fake
