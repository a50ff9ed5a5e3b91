#pragma once

#include <QObject>
#include <functional>

// Work that has to reach its server before the process ends (a call's hang-up, a report the
// screen sends on leaving): each piece holds the exit until it has got out. A quit waits for
// the holds, within a bound, on the running event loop; nothing waits on a worker.
namespace KTExitHold {

// Holds the exit (asked on the GUI thread) until the returned release is called, on any thread;
// later calls of it do nothing.
std::function<void()> hold();
// Holds not yet released.
int count();
// Runs `done` on the GUI thread once nothing holds the exit, or after `timeoutMs`, whichever
// comes first (at once when nothing holds it). Nothing runs once `context` is gone.
void whenReleased(QObject *context, int timeoutMs, std::function<void()> done);

} // namespace KTExitHold
