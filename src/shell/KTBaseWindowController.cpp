#include "KTBaseWindowController.h"

#include "KTBaseWindow.h"
#include "platform/KTFade.h"

#include <QGuiApplication>
#include <QScreen>

KTBaseWindowController::KTBaseWindowController(QObject *parent)
    : QObject(parent)
{
}

void KTBaseWindowController::showWindow()
{
    KTBaseWindow *w = window();
    if (!w)
        return;
    w->setWindowOpacity(0.0);
    w->show();
    w->raise();
    w->activateWindow();
    centreOnScreen();
    KTFade::fadeWindow(w, 0.0, 1.0, kFadeDuration);
}

void KTBaseWindowController::hideWindow()
{
    KTBaseWindow *w = window();
    if (!w)
        return;
    w->hide();
    w->close();
}

void KTBaseWindowController::centreOnScreen()
{
    KTBaseWindow *w = window();
    QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen || w->isFullScreen() || w->isMaximized())
        return;
    QRect frame = w->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    w->move(frame.topLeft());
}
