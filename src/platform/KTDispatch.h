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

// Runs `fn` on the main thread on a later turn of the event loop.
inline void async(QObject *context, std::function<void()> fn)
{
    QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}

} // namespace KTDispatch
