/*
 * Quits the application, or runs instead a terminator that a test has installed.
 */
#include "KTTerminate.h"

#include <QCoreApplication>

namespace {
std::function<void()> &terminator()
{
    static std::function<void()> fn;
    return fn;
}
} // namespace

namespace KTTerminate {

void terminate()
{
    // A set terminator replaces the quit entirely, so quit() is not called as well.
    if (terminator()) {
        terminator()();
        return;
    }
    QCoreApplication::quit();
}

void setTerminatorForTesting(std::function<void()> fn)
{
    terminator() = std::move(fn);
}

} // namespace KTTerminate
