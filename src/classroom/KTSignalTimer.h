#pragma once

#include <functional>
#include <memory>

// A timer of the signalling client. It is made, started, stopped and fired on the
// connection's own thread.
class KTSignalTimer {
public:
    virtual ~KTSignalTimer() = default;
    // Fires after `ms` milliseconds, then every `ms` again when `repeating`. Starting a running
    // timer starts it anew.
    virtual void start(int ms, bool repeating) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// Where the signalling client gets its timers: the event loop's clock in the program, a clock
// that tests move by hand.
class KTSignalTimerSource {
public:
    virtual ~KTSignalTimerSource() = default;
    // Called on the connection's thread; `fire` runs there.
    virtual std::unique_ptr<KTSignalTimer> createTimer(std::function<void()> fire) = 0;
};

// Timers on the event loop of the calling thread.
class KTSignalSystemTimerSource : public KTSignalTimerSource {
public:
    std::unique_ptr<KTSignalTimer> createTimer(std::function<void()> fire) override;
};
