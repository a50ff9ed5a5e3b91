#pragma once

// Starts, on a thread of its own, work that the first window waits for but that needs nothing
// from the GUI thread: it then runs while the application object connects to the display.
// Call first thing in main(); the thread ends by itself.
void warmUpInBackground();
