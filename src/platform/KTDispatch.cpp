/*
 * Routes delays through a replaceable scheduler: afterOnClock uses the test clock when one is set,
 * otherwise the event loop's single-shot timers through after().
 */
#include "KTDispatch.h"

namespace KTDispatch {

namespace {
Scheduler &testClock()
{
    static Scheduler clock;
    return clock;
}
} // namespace

void afterOnClock(int ms, QObject *context, std::function<void()> fn)
{
    if (testClock())
        testClock()(ms, context, std::move(fn));
    else
        after(ms, context, std::move(fn));
}

void setClockForTesting(Scheduler scheduler)
{
    testClock() = std::move(scheduler);
}

} // namespace KTDispatch
