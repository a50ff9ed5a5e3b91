#pragma once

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

// Runs `done` on the GUI thread once no hold of `kinds` is left, each waited for at most its
// bound; with `endAtFailure`, as soon as one is released as not delivered. At once, before
// returning, when none is held; otherwise from the event loop, never inside a release. Nothing
// runs once `context` is gone. Bounds run on KTDispatch::afterOnClock, which tests move by hand.
void whenReleased(QObject *context, const QList<Kind> &kinds, std::function<void(const WaitEnd &)> done,
                  bool endAtFailure = false);

// The one who holds for `kind` names what it holds for, in the student's words; the name is
// asked for when a quit tells the student what it would leave behind. Forgotten with `context`.
void setDescriber(Kind kind, QObject *context, std::function<QString()> describe);
// Empty without a describer.
QString describe(Kind kind);

} // namespace KTExitHold
