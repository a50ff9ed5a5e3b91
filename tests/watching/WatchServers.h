#pragma once

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A playlist server that answers every request with a 200 and `body`; without a body it sends
// the head only and then holds the connection open, like a stream that never delivers.
class PlaylistServer : public QTcpServer {
public:
    explicit PlaylistServer(const QByteArray &body = {}) : m_body(body)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    ++m_requests;
                    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/vnd.apple.mpegurl\r\n";
                    if (m_body.isEmpty()) {
                        socket->write(head + "\r\n");
                        return;
                    }
                    socket->write(head + "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/live/playlist.m3u8").arg(serverPort()); }
    int requests() const { return m_requests; }

private:
    QByteArray m_body;
    int m_requests = 0;
};
