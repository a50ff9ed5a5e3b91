/*
 * Tracks exit holds by id in a Holds object on the GUI thread. hold() registers one and returns a
 * Release whose shared State hands its single release to that thread. whenReleased makes a Waiter
 * over the ids held at that moment; take() adds later holds of the same kinds to each live Waiter,
 * and release() removes the id from all of them. A Waiter delivers its end from the event loop
 * once its ids are gone.
 */
#include "KTExitHold.h"

#include "KTDispatch.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <atomic>

namespace KTExitHold {

struct Release::State {
    quint64 id = 0;
    // Atomic so that a call from any thread and the destructor together count only once.
    std::atomic_bool released{false};
    ~State();
    void release(bool delivered);
};

namespace {

// One quit waiting.
class Waiter : public QObject {
public:
    // Parented to `context`, so it dies with it; the QPointer in Holds::waiters then drops it, and
    // its timers and queued calls are dropped too.
    Waiter(QObject *context, const QList<Kind> &kinds, std::function<void(const WaitEnd &)> done, WaitOptions options)
        : QObject(context), kinds(kinds), done(std::move(done)), options(std::move(options))
    {
    }

    QList<Kind> kinds;
    std::function<void(const WaitEnd &)> done;
    WaitOptions options;
    QList<quint64> pending;
    WaitEnd end;
    // The end is on its way from the event loop; `ended` once it has run.
    bool finishing = false;
    bool ended = false;

    void watch(quint64 id, int boundMs)
    {
        pending << id;
        if (!options.bounded)
            return;
        KTDispatch::afterOnClock(boundMs, this, [this, id] {
            // A hold already released leaves nothing to remove: a hold bound to 3000 ms and
            // released after 1000 ms finds nothing when its timer fires.
            if (pending.removeAll(id) == 0)
                return;
            // Only the wait stops counting this hold; it stays in Holds::held and count() still
            // includes it.
            end.timedOut = true;
            finishIfDone();
        });
    }

    void released(quint64 id, bool delivered)
    {
        if (pending.removeAll(id) == 0)
            return;
        // Stays true once any released hold was not delivered.
        end.failed = end.failed || !delivered;
        if (!pending.isEmpty() && options.released)
            KTDispatch::async(this, options.released);
        finishIfDone();
    }

    void finishIfDone()
    {
        if (pending.isEmpty())
            finish();
    }

    // From the event loop: the release that ends a wait may come from deep inside its holder.
    void finish()
    {
        if (finishing)
            return;
        finishing = true;
        // The end waits for a later turn, so a hold taken meanwhile can still reach `pending`
        // through take().
        KTDispatch::async(this, [this] {
            // A hold taken while the end was on its way (an answer submitted in that turn) is
            // waited for like the others.
            if (!pending.isEmpty()) {
                // Cleared so the release of that newer hold can queue the end again.
                finishing = false;
                if (options.released)
                    options.released();
                return;
            }
            ended = true;
            const std::function<void(const WaitEnd &)> run = std::move(done);
            const WaitEnd result = end;
            // Marked ended and `done` moved out before running, so holds or waits started by
            // `done` skip this Waiter and `done` runs once.
            deleteLater();
            if (run)
                run(result);
        });
    }
};

// Lives on the GUI thread: releases from other threads are handed to it.
class Holds : public QObject {
public:
    static Holds &instance()
    {
        static Holds *holds = [] {
            auto *h = new Holds;
            // Without an application it stays on the thread that first asked for it.
            if (QCoreApplication *app = QCoreApplication::instance())
                h->moveToThread(app->thread());
            return h;
        }();
        return *holds;
    }

    struct Held {
        Kind kind;
        int boundMs;
    };
    QHash<quint64, Held> held;
    quint64 nextId = 1;
    QList<QPointer<Waiter>> waiters;
    QHash<int, KTWeakDelegate<Teller>> tellers;

    QList<Waiter *> liveWaiters()
    {
        // Drops Waiters already deleted, by their context or by deleteLater.
        waiters.removeAll(nullptr);
        QList<Waiter *> live;
        for (const QPointer<Waiter> &w : std::as_const(waiters))
            if (!w->ended)
                live << w.data();
        return live;
    }

    quint64 take(Kind kind, int boundMs)
    {
        // Ids start at 1 and are not reused in a run, so a State's default 0 never matches a hold.
        const quint64 id = nextId++;
        held.insert(id, {kind, boundMs});
        for (Waiter *w : liveWaiters())
            if (w->kinds.contains(kind))
                w->watch(id, boundMs);
        return id;
    }

    void release(quint64 id, bool delivered)
    {
        // An id no longer held is ignored, so a second release reaches no Waiter.
        if (!held.remove(id))
            return;
        for (Waiter *w : liveWaiters())
            w->released(id, delivered);
    }
};

} // namespace

Release::State::~State()
{
    // The holder went without a word: what it held for did not get out.
    release(false);
}

void Release::State::release(bool delivered)
{
    if (released.exchange(true))
        return;
    const quint64 releasedId = id;
    // The default connection type runs this inline when already on the Holds thread and queues it
    // from any other thread; Waiter still defers its end.
    QMetaObject::invokeMethod(&Holds::instance(), [releasedId, delivered] { Holds::instance().release(releasedId, delivered); });
}

void Release::operator()(bool delivered) const
{
    // A default-constructed Release holds nothing, and calling it does nothing.
    if (m_state)
        m_state->release(delivered);
}

Release hold(Kind kind, int boundMs)
{
    Release release;
    release.m_state = std::make_shared<Release::State>();
    // Taken at once, so any wait already under way watches it with its bound counted from now.
    release.m_state->id = Holds::instance().take(kind, boundMs);
    return release;
}

int count(Kind kind)
{
    int n = 0;
    for (const Holds::Held &h : std::as_const(Holds::instance().held))
        n += h.kind == kind ? 1 : 0;
    return n;
}

void whenReleased(QObject *context, const QList<Kind> &kinds, std::function<void(const WaitEnd &)> done,
                  const WaitOptions &options)
{
    if (!done || !context)
        return;
    Holds &holds = Holds::instance();
    QList<quint64> ids;
    for (auto it = holds.held.cbegin(); it != holds.held.cend(); ++it)
        if (kinds.contains(it->kind))
            ids << it.key();
    if (ids.isEmpty()) {
        // With nothing of these kinds held, `done` runs before returning, with neither flag set.
        done(WaitEnd{});
        return;
    }
    auto *waiter = new Waiter(context, kinds, std::move(done), options);
    holds.waiters << waiter;
    for (quint64 id : std::as_const(ids))
        waiter->watch(id, holds.held.value(id).boundMs);
}

void setTeller(Kind kind, Teller *teller)
{
    Holds::instance().tellers.insert(int(kind), teller);
}

Teller *teller(Kind kind)
{
    return Holds::instance().tellers.value(int(kind)).get();
}

} // namespace KTExitHold
