#pragma once

class KTBaseWindowController;
class KTBaseViewController;

// The application's one current window controller (entrance, main or an update window).
// Start-up sets it whenever it makes a new window controller current; it holds the controller
// without owning it (start-up owns it) and forgets it when the controller is destroyed.
// Toasts, alerts and sheets are laid over the root screen of its window.
namespace KTCurrentWindow {

void setCurrentWindowController(KTBaseWindowController *controller);
KTBaseWindowController *currentWindowController();
// The root screen of the current window, or null without a current window.
KTBaseViewController *contentViewController();

} // namespace KTCurrentWindow
