/*
 * Keeps the sign-in token in memory and mirrors it to a swappable backend. Reads start in
 * loadToken under a single-shot timer that gives up after the read timeout. Writes and removals
 * wait in a FIFO queue that runs one backend call at a time. Two counters guard late callbacks:
 * m_generation changes on setBackend, so anything from an old backend is ignored, and m_readSerial
 * names the current read, so only its answer, or its late answer once timed out, is taken. Waiters
 * gathered during a read run when finishRead ends it, by answer or by time-out.
 */
#include "KTCredentialStore.h"

#include "KTKeychainBackend.h"
#include "KTNotificationCenter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

const QString KTCredentialStore::itemName = QStringLiteral("authorization");

KTCredentialStore &KTCredentialStore::sharedInstance()
{
    // A QPointer turns null once the post routine deletes the store, so a call after that builds a
    // new one rather than returning a dangling reference.
    static QPointer<KTCredentialStore> instance;
    if (!instance) {
        QCoreApplication *app = QCoreApplication::instance();
        instance = new KTCredentialStore(std::make_unique<KTKeychainBackend>(), app);
        // Gone before the application object is torn down: network and D-Bus work must not
        // outlive the event loop's owner.
        qAddPostRoutine([] { delete instance.data(); });
        // A token handed over just before quitting still reaches the keyring.
        if (app)
            QObject::connect(app, &QCoreApplication::aboutToQuit, instance, [] {
                if (instance)
                    instance->waitForPendingWrites(3000);
            });
    }
    return *instance;
}

KTCredentialStore::KTCredentialStore(std::unique_ptr<KTCredentialBackend> backend, QObject *parent)
    : QObject(parent), m_backend(std::move(backend))
{
    m_readTimer.setSingleShot(true);
    // A time-out ends the read as Failed through finishRead, just as a failed answer would.
    connect(&m_readTimer, &QTimer::timeout, this, &KTCredentialStore::readTimedOut);
}

KTCredentialStore::~KTCredentialStore() = default;

void KTCredentialStore::setBackend(std::unique_ptr<KTCredentialBackend> backend)
{
    // Bumping the generation makes every pending read or write callback captured for the old
    // backend return without touching this store.
    ++m_generation;
    m_backend = std::move(backend);
    m_token.reset();
    m_queue.clear();
    m_busy = false;
    m_unavailable = false;
    m_unavailablePosted = false;
    m_unreadable = false;
    m_timedOutSerial = 0;
    m_readTimer.stop();
    if (m_reading) {
        // The old backend's answer is dropped; whoever waits for it asks the new one.
        m_reading = false;
        loadToken();
    }
}

void KTCredentialStore::loadToken()
{
    // Not reading again once unreadable keeps a locked keyring from opening its unlock prompt on
    // every call; a known token, even an empty one, also stops a read.
    if (m_token || m_reading || m_unreadable || m_unavailable || !m_backend)
        return;
    m_reading = true;
    const quint64 generation = m_generation;
    // Each read gets a fresh serial, so the callback below acts only on the answer to the latest
    // read.
    const quint64 serial = ++m_readSerial;
    QPointer<KTCredentialStore> self(this);
    m_readTimer.start(m_readTimeoutMs);
    m_backend->read(itemName, [self, generation, serial](const KTCredentialBackend::ReadResult &result) {
        if (!self || self->m_generation != generation || self->m_readSerial != serial)
            return;
        // Still reading means this is the normal answer; not reading but timed out on this serial
        // means the answer came late; anything else is dropped.
        if (self->m_reading)
            self->finishRead(result);
        else if (self->m_timedOutSerial == serial)
            self->finishLateRead(result);
    });
}

void KTCredentialStore::readTimedOut()
{
    if (!m_reading)
        return;
    // Recorded before finishRead so the answer that may still come can be recognised as the late
    // answer of this read.
    m_timedOutSerial = m_readSerial;
    finishRead({KTCredentialBackend::Status::Failed, {}});
}

void KTCredentialStore::finishLateRead(const KTCredentialBackend::ReadResult &result)
{
    // A read gives one late answer at most; a second would be ignored.
    m_timedOutSerial = 0;
    // A token set or removed meanwhile is newer than what the keyring held.
    if (!m_unreadable || m_token)
        return;
    if (result.status != KTCredentialBackend::Status::Ok && result.status != KTCredentialBackend::Status::NotFound)
        return; // still locked, or the unlock declined: nothing new
    // NotFound also lands here, making the token known rather than unreadable, so loadToken will
    // not ask the keyring again.
    m_token = result.value;
    m_unreadable = false;
    emit tokenReadLate();
}

void KTCredentialStore::finishRead(const KTCredentialBackend::ReadResult &result)
{
    m_reading = false;
    // Stopped here so a timer still running cannot fire readTimedOut after a real answer.
    m_readTimer.stop();
    switch (result.status) {
    case KTCredentialBackend::Status::Ok:
    case KTCredentialBackend::Status::NotFound:
        if (!m_token) // a write asked for while the read waited is newer
            m_token = result.value;
        break;
    case KTCredentialBackend::Status::Failed:
        // A token written while the read waited is known, so the failure does not make it
        // unreadable.
        m_unreadable = !m_token;
        break;
    case KTCredentialBackend::Status::Unavailable:
        markUnavailable();
        break;
    }
    std::vector<Waiter> waiters;
    // Swapped out before running, so a waiter that calls whenTokenLoaded again lands in the fresh
    // list rather than in the one being walked.
    waiters.swap(m_waiters);
    for (const Waiter &waiter : waiters)
        if (waiter.fn && (!waiter.hasContext || waiter.context))
            waiter.fn();
}

void KTCredentialStore::whenTokenLoaded(QObject *context, std::function<void()> fn)
{
    loadToken();
    // When loadToken started no read (token known, unreadable, unavailable or no backend), `fn`
    // runs at once, before returning.
    if (!m_reading) {
        if (fn)
            fn();
        return;
    }
    m_waiters.push_back({QPointer<QObject>(context), context != nullptr, std::move(fn)});
}

void KTCredentialStore::setToken(const QString &token)
{
    m_token = token;
    m_unreadable = false;
    // Memory changes first, so token() shows the new value before the backend has stored it.
    enqueue({false, token});
}

void KTCredentialStore::removeToken()
{
    // An empty string rather than no value: the token counts as known and absent, so loadToken
    // will not read back the item being removed.
    m_token = QString();
    m_unreadable = false;
    enqueue({true, {}});
}

void KTCredentialStore::enqueue(Operation op)
{
    // Once unavailable, setToken and removeToken change memory only.
    if (m_unavailable || !m_backend)
        return; // memory only for the rest of the run
    m_queue.push_back(std::move(op));
    if (!m_busy)
        startNext();
}

void KTCredentialStore::startNext()
{
    // Reached after each completion too; an empty queue or an unavailable store ends the batch,
    // and pendingWritesFinished is what waitForPendingWrites waits on.
    if (m_queue.empty() || m_unavailable) {
        m_queue.clear();
        m_busy = false;
        emit pendingWritesFinished();
        return;
    }
    m_busy = true;
    const Operation op = std::move(m_queue.front());
    m_queue.pop_front();
    const quint64 generation = m_generation;
    QPointer<KTCredentialStore> self(this);
    // After setBackend the old backend's completion neither marks the store unavailable nor starts
    // the next operation on the new backend.
    auto done = [self, generation](KTCredentialBackend::Status status) {
        if (!self || self->m_generation != generation)
            return;
        if (status == KTCredentialBackend::Status::Unavailable)
            self->markUnavailable();
        // After markUnavailable has cleared the queue, this call ends the batch.
        self->startNext();
    };
    if (op.remove)
        m_backend->remove(itemName, done);
    else
        m_backend->write(itemName, op.value, done);
}

void KTCredentialStore::markUnavailable()
{
    m_unavailable = true;
    m_queue.clear();
    // Posted only once until setBackend resets the flag.
    if (!m_unavailablePosted) {
        m_unavailablePosted = true;
        KTNotificationCenter::defaultCenter().post(kNotification_credentialStoreUnavailable);
    }
}

bool KTCredentialStore::waitForPendingWrites(int timeoutMs)
{
    // Returns without spinning an event loop when nothing is queued or running.
    if (!hasPendingWrites())
        return true;
    QEventLoop loop;
    connect(this, &KTCredentialStore::pendingWritesFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // The nested loop ends at whichever comes first, the last write or the time-out; user input is
    // held back meanwhile, so nothing the student clicks is handled while quitting waits.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return !hasPendingWrites();
}
