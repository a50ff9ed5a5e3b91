#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <optional>

class QTcpSocket;
class QTimer;

// Whether the internet can be reached now. The answer comes at once from a cached state that
// an asynchronous probe keeps fresh: a TCP connection attempt to the REST service's host and
// port. Before the first probe has answered the state is "reachable", so a slow probe never
// blocks the start-up with a false alarm.
class KTReachability : public QObject {
    Q_OBJECT
public:
    static KTReachability &sharedInstance();

    // The cached state; starts a new probe when the last one is older than the probe interval.
    bool isReachable();

    // Probes now unless a probe is already running.
    void refresh();

    // Tests and demos fix the answer; std::nullopt returns to probing.
    void setOverride(std::optional<bool> reachable);
    std::optional<bool> override() const { return m_override; }

    bool isProbing() const { return m_socket != nullptr; }
    void setProbeTimeout(int ms) { m_probeTimeoutMs = ms; }
    int probeTimeout() const { return m_probeTimeoutMs; }
    void setProbeInterval(int ms) { m_probeIntervalMs = ms; }

signals:
    void reachabilityChanged(bool reachable);
    void probeFinished(bool reachable);

private:
    explicit KTReachability(QObject *parent = nullptr);
    void finishProbe(bool reachable);

    bool m_reachable = true;
    std::optional<bool> m_override;
    QPointer<QTcpSocket> m_socket;
    QTimer *m_probeTimer = nullptr;
    QElapsedTimer m_sinceLastProbe;
    int m_probeTimeoutMs = 3000;
    int m_probeIntervalMs = 5000;
};
