#pragma once

class QObject;

// The system asks the client to end (SIGTERM at shutdown or at the end of the desktop session,
// SIGINT, SIGHUP): the client quits as its own Quit does, on the event loop, so a class is hung
// up and reported and every screen ends what it started. A second signal ends it at once.
namespace KTQuitOnSignal {

// Once per process; the watch lives as long as `context`.
void install(QObject *context);

// Whether the quit being handled now came from a signal; the first quit to ask takes the
// answer. A quit the system asks for asks the student nothing.
bool takeRequest();

} // namespace KTQuitOnSignal
