#pragma once

#include "KTCredentialBackend.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Posted once per run when the desktop offers no Secret Service: the sign-in token then lives
// only in memory until the client quits.
inline const QString kNotification_credentialStoreUnavailable =
    QStringLiteral("kNotification_credentialStoreUnavailable");

// The sign-in token in the platform's secure credential store (service "harborvale",
// item "authorization"). The stored token is read asynchronously (a keyring may take seconds
// to answer, and the window must not freeze meanwhile): loadToken() starts the read and
// whenTokenLoaded() waits for it. A keyring that is there but does not hand the token over
// (locked, its unlock declined, or no answer within readTimeout()) leaves the token unknown
// rather than absent: isTokenUnreadable() tells the two apart. An answer that comes after
// readTimeout() (an unlock prompt answered late) still counts while nothing has been written
// since: tokenReadLate() announces it. Writes go out asynchronously but strictly in the order
// they were asked for, and token() sees the latest value at once.
class KTCredentialStore : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultReadTimeoutMs = 10000;

    static KTCredentialStore &sharedInstance();

    explicit KTCredentialStore(std::unique_ptr<KTCredentialBackend> backend, QObject *parent = nullptr);
    ~KTCredentialStore() override;

    // Empty when none is stored, the store cannot be reached or could not be read, or the read
    // has not ended yet.
    QString token() const { return m_token.value_or(QString()); }
    void setToken(const QString &token);
    void removeToken();

    // Starts reading the stored token unless it is known, a read is under way, or the keyring
    // could not be read (asking again would open its unlock prompt again).
    void loadToken();
    bool isReading() const { return m_reading; }
    // Runs `fn` once no read is under way any more: at once when the token is known or cannot
    // be read, else after the read that this starts (or the one under way). Nothing runs when
    // `context` is destroyed first.
    void whenTokenLoaded(QObject *context, std::function<void()> fn);
    // The keyring is there but did not hand over the token: one may be stored. Ends when a
    // token is set or removed.
    bool isTokenUnreadable() const { return m_unreadable; }

    // How long a read may wait for the keyring (an unlock prompt may be open) before the token
    // counts as unreadable; its late answer is taken as tokenReadLate() says.
    int readTimeout() const { return m_readTimeoutMs; }
    void setReadTimeout(int ms) { m_readTimeoutMs = ms > 0 ? ms : defaultReadTimeoutMs; }

    // Whether the secure store works, as far as it has answered (true until it fails).
    bool isAvailable() const { return !m_unavailable && m_backend; }

    bool hasPendingWrites() const { return m_busy || !m_queue.empty(); }
    // Runs the event loop until every queued write has finished; false on time-out.
    bool waitForPendingWrites(int timeoutMs = 5000);

    // Swaps the backend (tests): forgets what was read and whether the store was available.
    void setBackend(std::unique_ptr<KTCredentialBackend> backend);

    static const QString itemName; // "authorization"

signals:
    void pendingWritesFinished();
    // The keyring answered a read after readTimeout(), while the token was still unreadable:
    // token() now holds what it handed over (empty when it holds none).
    void tokenReadLate();

private:
    struct Operation {
        bool remove = false;
        QString value;
    };
    void finishRead(const KTCredentialBackend::ReadResult &result);
    void readTimedOut();
    void finishLateRead(const KTCredentialBackend::ReadResult &result);
    void enqueue(Operation op);
    void startNext();
    void markUnavailable();

    std::unique_ptr<KTCredentialBackend> m_backend;
    std::optional<QString> m_token; // the latest value, once read or written
    std::deque<Operation> m_queue;
    struct Waiter {
        QPointer<QObject> context;
        bool hasContext = false;
        std::function<void()> fn;
    };
    std::vector<Waiter> m_waiters;
    bool m_busy = false;
    bool m_reading = false;
    bool m_unreadable = false;
    quint64 m_readSerial = 0; // tells a read's late answer apart
    quint64 m_timedOutSerial = 0; // the read given up on, whose answer may still come
    QTimer m_readTimer;
    int m_readTimeoutMs = defaultReadTimeoutMs;
    bool m_unavailable = false;
    bool m_unavailablePosted = false;
    quint64 m_generation = 0; // tells callbacks of a swapped-out backend apart
};
