#pragma once

#include "HlsServer.h"

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <memory>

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

// A live stream on a thread of its own whose playlist, once the player has read it, no longer
// answers in time: every later playlist download of the player gets its head at once and then
// one byte of its body at a time, `trickleMs` apart, so it stays pending without ever going
// idle long enough for the player to give up. Segments and the screen's own status checks
// (plain requests, not the player's) are answered at once. Being on its own thread, it goes on
// serving while the interface thread is held.
class HeldPlaylistServer : public QThread {
public:
    explicit HeldPlaylistServer(QList<QByteArray> segments, int trickleMs = 150)
        : m_segments(segments.isEmpty() ? QList<QByteArray>{fake::HlsServer::segment()} : std::move(segments))
        , m_trickleMs(trickleMs)
    {
        start();
        while (m_port == 0)
            QThread::yieldCurrentThread();
    }
    ~HeldPlaylistServer() override
    {
        quit();
        wait();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/live/playlist.m3u8").arg(m_port.load()); }
    // A player's playlist download is being held.
    bool isHolding() const { return m_holding; }
    // The player closed a held download before its body was complete.
    bool heldWasDropped() const { return m_dropped; }
    // A held download was served to its end.
    bool heldWasFinished() const { return m_finished; }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            }
        });
        m_port = server.serverPort();
        exec();
    }

private:
    void serve(QTcpSocket *socket)
    {
        QByteArray &request = m_pending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QByteArray head = request;
        m_pending.remove(socket);
        const QByteArray path = head.split(' ').value(1);
        const bool fromPlayer = head.toLower().contains("user-agent: gstreamer");
        const int loop = int(m_segments.size());
        if (path.endsWith(".ts")) {
            const int n = path.mid(path.lastIndexOf("seg") + 3).chopped(3).toInt();
            reply(socket, m_segments.at(n % loop), "video/mp2t");
            return;
        }
        const QByteArray playlist = fake::HlsServer::livePlaylist(m_playlistsRead, loop);
        if (!fromPlayer || m_playlistsRead++ == 0) {
            reply(socket, playlist, "application/vnd.apple.mpegurl");
            return;
        }
        m_holding = true;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/vnd.apple.mpegurl\r\nContent-Length: "
                      + QByteArray::number(playlist.size()) + "\r\n\r\n");
        auto *timer = new QTimer(socket);
        auto sent = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [this, socket, playlist, sent] {
            socket->write(playlist.mid((*sent)++, 1));
            if (*sent == playlist.size())
                m_finished = true;
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, sent, size = playlist.size()] {
            if (*sent < size)
                m_dropped = true;
        });
        timer->start(m_trickleMs);
    }
    static void reply(QTcpSocket *socket, const QByteArray &body, const QByteArray &type)
    {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

    const QList<QByteArray> m_segments;
    const int m_trickleMs;
    std::atomic<quint16> m_port{0};
    std::atomic<bool> m_holding{false};
    std::atomic<bool> m_dropped{false};
    std::atomic<bool> m_finished{false};
    QHash<QTcpSocket *, QByteArray> m_pending;
    qint64 m_playlistsRead = 0;
};
