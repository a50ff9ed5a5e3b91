/*
 * Keeps one client running per user and config directory. The first start takes a lock file and
 * listens on a local socket named from a hash of the key; a later start fails to take the lock and
 * calls notifyPrimary(), which sends one request line and waits for the acknowledgement, while the
 * primary answers and emits reopenRequested().
 */
#include "KTSingleInstance.h"

#include "KTSettings.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

namespace {

const QByteArray kReopen = QByteArrayLiteral("reopen\n");
const QByteArray kAcknowledged = QByteArrayLiteral("ok\n");
constexpr int kMaxRequestBytes = 64;

QString lockFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

} // namespace

KTSingleInstance::KTSingleInstance(const QString &key, QObject *parent)
    : QObject(parent), m_key(key), m_name(serverName(key))
{
}

KTSingleInstance::~KTSingleInstance()
{
    if (m_server)
        m_server->close();
}

QString KTSingleInstance::defaultKey()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = QDir::home().dirName();
    // User name and config directory are joined, so another user or another XDG_CONFIG_HOME gets
    // its own instance.
    return user + QLatin1Char('\n') + QDir(KTSettings::configDirectory()).absolutePath();
}

QString KTSingleInstance::serverName(const QString &key)
{
    // Hashing gives a fixed-length name of hex digits whatever characters the key holds; 24 hex
    // digits keep 96 bits of the hash.
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("harborvale-") + QString::fromLatin1(hash);
}

bool KTSingleInstance::tryToBecomePrimary()
{
    if (m_server)
        return true;
    // The lock decides who is first, race-free; a lock left by a crashed client is stale
    // (its process is gone) and is taken over.
    auto lock = std::make_unique<QLockFile>(QDir(lockFolder()).filePath(m_name + QStringLiteral(".lock")));
    lock->setStaleLockTime(0);
    // tryLock(0) does not wait: a live holder means this start is not the first.
    if (!lock->tryLock(0))
        return false;
    // Only the lock holder listens, so a socket file left by a crash can go.
    QLocalServer::removeServer(m_name);
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_name)) {
        // The lock was never stored, so it is released when this function returns.
        delete server;
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, &KTSingleInstance::onConnection);
    m_lock = std::move(lock);
    m_server = server;
    return true;
}

void KTSingleInstance::onConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A client that has not finished within five seconds is cut off.
        QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                // Without a full line, more than kMaxRequestBytes buffered ends the connection, so
                // a client cannot grow the buffer without bound.
                if (socket->bytesAvailable() > kMaxRequestBytes)
                    socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(kMaxRequestBytes);
            // Any other line is closed without reply, which the sender counts as no
            // acknowledgement.
            if (line == kReopen) {
                socket->write(kAcknowledged);
                socket->flush();
                emit reopenRequested();
            }
            socket->disconnectFromServer();
        });
    }
}

bool KTSingleInstance::notifyPrimary(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Runs a local event loop, so the call blocks while the socket's signals are still delivered.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    bool acknowledged = false;

    // The first start may still be on its way to listening: try again until the deadline.
    while (!deadline.hasExpired() && !acknowledged) {
        QLocalSocket socket;
        QByteArray reply;
        bool ended = false;
        connect(&socket, &QLocalSocket::connected, &loop, [&socket] { socket.write(kReopen); });
        connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
            reply += socket.readAll();
            if (reply.contains('\n')) {
                ended = true;
                loop.quit();
            }
        });
        connect(&socket, &QLocalSocket::errorOccurred, &loop, [&] {
            ended = true;
            loop.quit();
        });
        socket.connectToServer(m_name);
        timer.start(int(std::max<qint64>(1, deadline.remainingTime())));
        // errorOccurred may already have fired inside connectToServer; running the loop then would
        // only wait for the timer.
        if (!ended)
            loop.exec();
        timer.stop();
        acknowledged = reply.startsWith(kAcknowledged);
        socket.abort();
        if (!acknowledged && !deadline.hasExpired()) {
            // Between attempts it waits up to 100 ms, never past the deadline: with a 1000 ms
            // timeout and no primary, it tries about ten times.
            timer.start(int(std::min<qint64>(100, std::max<qint64>(1, deadline.remainingTime()))));
            loop.exec();
        }
    }
    return acknowledged;
}
