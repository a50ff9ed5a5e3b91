/*
 * Keeps the current window controller in one function-local QPointer. Every accessor reads the
 * same slot, and each sees null once the controller is destroyed.
 */
#include "KTCurrentWindow.h"

#include "KTBaseWindowController.h"

#include <QPointer>

namespace {
QPointer<KTBaseWindowController> &current()
{
    static QPointer<KTBaseWindowController> controller;
    return controller;
}
} // namespace

namespace KTCurrentWindow {

void setCurrentWindowController(KTBaseWindowController *controller)
{
    current() = controller;
}

KTBaseWindowController *currentWindowController()
{
    return current().data();
}

KTBaseViewController *contentViewController()
{
    KTBaseWindowController *c = current().data();
    return c ? c->contentViewController() : nullptr;
}

} // namespace KTCurrentWindow
