#pragma once

#include <functional>

// Asks the application to quit (the platform's "terminate"). Tests install their own
// terminator so that a screen that quits the client leaves the test program running.
namespace KTTerminate {

void terminate();
// An empty function restores the real quit.
void setTerminatorForTesting(std::function<void()> terminator);

} // namespace KTTerminate
