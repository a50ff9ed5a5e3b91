#include "KTReachability.h"

#include "KTSettings.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QTimer>

KTReachability &KTReachability::sharedInstance()
{
    // Owned by the application object so its socket goes away before Qt shuts down.
    static QPointer<KTReachability> instance;
    if (!instance) {
        instance = new KTReachability(QCoreApplication::instance());
        // Gone before the application object is torn down: a network manager deleted
        // during that teardown can crash in its worker thread.
        qAddPostRoutine([] { delete instance.data(); });
    }
    return *instance;
}

KTReachability::KTReachability(QObject *parent) : QObject(parent)
{
    m_probeTimer = new QTimer(this);
    m_probeTimer->setSingleShot(true);
    connect(m_probeTimer, &QTimer::timeout, this, [this] { finishProbe(false); });
}

bool KTReachability::isReachable()
{
    if (m_override)
        return *m_override;
    if (!m_sinceLastProbe.isValid() || m_sinceLastProbe.elapsed() >= m_probeIntervalMs)
        refresh();
    return m_reachable;
}

void KTReachability::setOverride(std::optional<bool> reachable)
{
    const bool before = m_override.value_or(m_reachable);
    m_override = reachable;
    const bool after = m_override.value_or(m_reachable);
    if (before != after)
        emit reachabilityChanged(after);
}

void KTReachability::refresh()
{
    if (m_socket)
        return;
    const QUrl rest = KTSettings::sharedInstance().restBaseUrl;
    if (rest.host().isEmpty())
        return; // nothing configured to probe: keep the optimistic answer
    const quint16 port = quint16(rest.port(rest.scheme() == QLatin1String("https") ? 443 : 80));
    m_sinceLastProbe.start();

    auto *socket = new QTcpSocket(this);
    m_socket = socket;
    connect(socket, &QTcpSocket::connected, this, [this] { finishProbe(true); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // A refused connection still proves that the host answered over the network.
        finishProbe(error == QAbstractSocket::ConnectionRefusedError);
    });
    m_probeTimer->start(m_probeTimeoutMs);
    socket->connectToHost(rest.host(), port);
}

void KTReachability::finishProbe(bool reachable)
{
    m_probeTimer->stop();
    if (QTcpSocket *socket = m_socket) {
        m_socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    m_sinceLastProbe.start();
    const bool wasReachable = m_override.value_or(m_reachable);
    m_reachable = reachable;
    emit probeFinished(reachable);
    if (!m_override && wasReachable != reachable)
        emit reachabilityChanged(reachable);
}
