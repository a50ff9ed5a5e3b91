// TEMPORARY stand-in until the real application delegate lands on main: only the window
// switches the account screens need, so their tests can watch the current window.
#include "AppDelegate.h"

#include "KTEntranceWindowController.h"
#include "KTMainWindowController.h"
#include "platform/KTCurrentWindow.h"

#include <QPointer>

namespace {
QPointer<KTBaseWindowController> g_window;

void switchTo(KTBaseWindowController *next)
{
    if (g_window) {
        g_window->hideWindow();
        g_window->deleteLater();
    }
    g_window = next;
    KTCurrentWindow::setCurrentWindowController(next);
    next->showWindow();
}
} // namespace

AppDelegate *AppDelegate::sharedInstance()
{
    static AppDelegate delegate;
    return &delegate;
}

void AppDelegate::applicationDidFinishLaunching() {}
void AppDelegate::runNoUpdateFlow() {}

void AppDelegate::fadeToMain()
{
    bMainWindow = true;
    switchTo(new KTMainWindowController);
}

void AppDelegate::fadeToEntrance()
{
    bMainWindow = false;
    switchTo(new KTEntranceWindowController);
}

void AppDelegate::fadeToUpdateInfo() {}
void AppDelegate::fadeToUpdate() {}
void AppDelegate::unauthorized() {}

bool AppDelegate::applicationShouldHandleReopen(bool)
{
    return false;
}

KTBaseWindowController *AppDelegate::currentWindowController() const
{
    return g_window;
}
