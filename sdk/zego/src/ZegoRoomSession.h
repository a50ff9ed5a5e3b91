#pragma once

#include <ZegoExpressEngine/ZegoExpressDefines.h>

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QTimer>

class QTcpSocket;

// One login into one room of the room service: a TCP connection carrying one line of compact
// JSON per message (the protocol is in the README). It reconnects after a break until it is
// logged out, refused or kicked out. Without a room service the room holds only the local
// user. Its signals come from the event loop, never from inside a call.
class ZegoRoomSession : public QObject {
    Q_OBJECT
public:
    struct Login {
        QString server; // host:port, empty for a room of one's own
        unsigned int appID = 0;
        QString appSign;
        QString roomID;
        ZegoUser user;
        bool userStatusNotify = false;
        int retryDelayMs = 1000;
    };

    explicit ZegoRoomSession(const Login &login, QObject *parent = nullptr);
    ~ZegoRoomSession() override;

    QString roomID() const { return m_login.roomID; }
    bool isJoined() const { return m_joined; }

    void start();
    // Leaves the room at once; reports nothing but the outcome of sends still pending.
    void logout();
    // The outcome arrives as messageSent(seq, …); false (nothing sent) when the message is
    // not accepted, with the error in `error`.
    bool send(const QString &message, quint64 seq, int *error);

    // The proof of the application signature the room service checks at login.
    static QByteArray proof(unsigned int appID, const QString &appSign, const QString &roomID,
                            const QString &userID);

signals:
    void stateChanged(ZegoRoomState state, int errorCode);
    void usersChanged(ZegoUpdateType type, const QList<ZegoUser> &users);
    void messagesReceived(const QList<ZegoBroadcastMessageInfo> &messages);
    void messageSent(quint64 seq, int errorCode, unsigned long long messageID);

private:
    void connectToServer();
    void onConnected();
    void onReadyRead();
    void onBroken();
    void handle(const QJsonObject &message);
    // The room service ended the login: reports Disconnected with `errorCode`.
    void end(int errorCode);
    void close(int sendError);
    void writeLine(const QJsonObject &message);
    void failPendingSends(int errorCode);

    Login m_login;
    QTcpSocket *m_socket = nullptr;
    QTimer m_retry;
    QByteArray m_buffer;
    QHash<QString, ZegoUser> m_known; // other users in the room, by id
    QList<quint64> m_pendingSends;
    quint64 m_localMessageId = 0;
    bool m_joined = false;
    bool m_interrupted = false;
    bool m_ended = false;
};
