#pragma once

// Starts, on a thread of its own, work that the first window waits for but that needs nothing
// from the GUI thread: it then runs while the application object connects to the display.
// Call first thing in main(); the thread ends by itself.
void warmUpInBackground();

// Loads, on a thread of its own, the image format plugins: the first picture read by name
// loads and asks every one of them before any built-in format is tried. Call once the
// application object exists (the plugins are looked for on its library paths).
void loadImagePluginsInBackground();
