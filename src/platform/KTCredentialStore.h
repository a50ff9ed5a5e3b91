#pragma once

#include "KTCredentialBackend.h"

#include <QObject>
#include <QString>
#include <deque>
#include <memory>
#include <optional>

// Posted once per run when the desktop offers no Secret Service: the sign-in token then lives
// only in memory until the client quits.
inline const QString kNotification_credentialStoreUnavailable =
    QStringLiteral("kNotification_credentialStoreUnavailable");

// The sign-in token in the platform's secure credential store (service "harborvale",
// item "authorization"). Reads are synchronous; writes go out asynchronously but strictly in
// the order they were asked for, and reads see the latest value at once.
class KTCredentialStore : public QObject {
    Q_OBJECT
public:
    static KTCredentialStore &sharedInstance();

    explicit KTCredentialStore(std::unique_ptr<KTCredentialBackend> backend, QObject *parent = nullptr);
    ~KTCredentialStore() override;

    // Empty when none is stored (or the store cannot be reached).
    QString token();
    void setToken(const QString &token);
    void removeToken();

    // Whether the secure store works; asks it once when that is not known yet.
    bool isAvailable();

    bool hasPendingWrites() const { return m_busy || !m_queue.empty(); }
    // Runs the event loop until every queued write has finished; false on time-out.
    bool waitForPendingWrites(int timeoutMs = 5000);

    // Swaps the backend (tests): forgets what was read and whether the store was available.
    void setBackend(std::unique_ptr<KTCredentialBackend> backend);

    static const QString itemName; // "authorization"

signals:
    void pendingWritesFinished();

private:
    struct Operation {
        bool remove = false;
        QString value;
    };
    void readFromBackend();
    void enqueue(Operation op);
    void startNext();
    void markUnavailable();

    std::unique_ptr<KTCredentialBackend> m_backend;
    std::optional<QString> m_token; // the latest value, once read or written
    std::deque<Operation> m_queue;
    bool m_busy = false;
    bool m_reading = false;
    bool m_unavailable = false;
    bool m_availabilityKnown = false;
    bool m_unavailablePosted = false;
    quint64 m_generation = 0; // tells callbacks of a swapped-out backend apart
};
