#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

// Work scheduled on the main queue (the Qt event loop of the GUI thread).
namespace KTDispatch {

// Runs `fn` on the main thread after `ms` milliseconds; dropped when `context` is gone.
inline void after(int ms, QObject *context, std::function<void()> fn)
{
    QTimer::singleShot(ms, context, std::move(fn));
}

// Delays that tests run on a clock they move by hand (the device test's steps, the stream
// checks): `fn` runs after `ms` unless `context` is gone by then.
using Scheduler = std::function<void(int ms, QObject *context, std::function<void()> fn)>;
// As after(), on the clock set for tests when there is one.
void afterOnClock(int ms, QObject *context, std::function<void()> fn);
// An empty scheduler restores the event loop's timers.
void setClockForTesting(Scheduler scheduler);

// Runs `fn` on the main thread on a later turn of the event loop.
inline void async(QObject *context, std::function<void()> fn)
{
    QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}

} // namespace KTDispatch
