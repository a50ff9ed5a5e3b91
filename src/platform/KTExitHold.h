#pragma once

#include "KTWeakDelegate.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// Work that has to reach its server before the process ends (a call's hang-up, a report the
// screen sends on leaving, the answers on their way): each piece holds the exit until it has
// got out or could not. A quit waits for the holds on the running event loop, each within the
// bound its holder gave it, so a hang-up holds seconds and an answer with files as long as its
// requests may take; nothing waits on a worker.
namespace KTExitHold {

enum class Kind {
    Leaving, // what a screen sends as it goes
    Answers, // answers on their way: a quit the student asks for asks first
};

// How long a quit waits for what leaving a screen sends.
constexpr int kLeavingBoundMs = 3000;

class Release;

// Holds the exit (asked on the GUI thread) until released; a quit waits for it at most
// `boundMs`, counted from when the quit began to wait (or from the hold, when taken later).
Release hold(Kind kind = Kind::Leaving, int boundMs = kLeavingBoundMs);

// Lets a hold go, from any thread: `delivered` false when the work could not get out. Copies
// share one hold and the first call counts. A hold whose last copy goes without a call was
// not delivered.
class Release {
public:
    Release() = default;
    void operator()(bool delivered = true) const;

private:
    struct State;
    friend Release hold(Kind kind, int boundMs);
    std::shared_ptr<State> m_state;
};

// Holds of `kind` not yet released.
int count(Kind kind);

// How a wait ended.
struct WaitEnd {
    bool failed = false;   // a hold was released as not delivered
    bool timedOut = false; // a hold was still there when its bound had passed
};

struct WaitOptions {
    // False: each hold is waited for until it is released, however long its work takes (work
    // that ends itself once it falls silent, as a request does by its time-out).
    bool bounded = true;
    // Runs on the GUI thread after each release of a hold waited for but the last, and after
    // the last when a hold taken in the same turn keeps the wait going.
    std::function<void()> released;
};

// Runs `done` on the GUI thread once no hold of `kinds` is left, each waited for at most its
// bound unless `options` say otherwise. At once, before returning, when none is held; otherwise
// from the event loop, never inside a release. Nothing runs once `context` is gone. Bounds run
// on KTDispatch::afterOnClock, which tests move by hand.
void whenReleased(QObject *context, const QList<Kind> &kinds, std::function<void(const WaitEnd &)> done,
                  const WaitOptions &options = {});

// The one who holds for a kind speaks of it to the student when a quit asks: the quit says what
// is on its way and what of it was not saved, in the teller's words, and while it watches, it
// is the quit that tells of what is not saved, not the work's own screens.
class Teller : public KTDelegate {
public:
    // What of the signed-in student's is on its way; empty when nothing.
    virtual QString describeOnTheirWay() const = 0;
    // What of the signed-in student's was not saved and nobody has told yet; empty when nothing.
    virtual QString describeNotSaved() const = 0;
    // A quit asked from the current window watches the signed-in student's work from now on,
    // also what that student starts while it lasts, or no longer (it has ended, or its window
    // was replaced). While it does, what is not saved is kept for it to tell.
    virtual void setQuitWatching(bool watching) = 0;
    // The quit has told the student what describeNotSaved() named: nobody tells it again.
    virtual void notSavedTold() = 0;
};

// The teller of `kind`, held without ownership; null without one.
void setTeller(Kind kind, Teller *teller);
Teller *teller(Kind kind);

} // namespace KTExitHold
