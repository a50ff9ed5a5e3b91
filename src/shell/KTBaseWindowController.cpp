#include "KTBaseWindowController.h"

#include "KTBaseViewController.h"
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
    // Placed before it is mapped: moving a mapped window makes the display server copy it and
    // repaint what it uncovers. Again once shown, when the frame has changed its size.
    centreOnScreen();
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
    m_hiding = true;
    w->hide();
    w->close();
    m_hiding = false;
}

void KTBaseWindowController::tearDownScreens()
{
    if (KTBaseViewController *root = contentViewController())
        root->tearDown();
}

void KTBaseWindowController::centreOnScreen()
{
    KTBaseWindow *w = window();
    QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen || w->isFullScreen() || w->isMaximized())
        return;
    QRect frame = w->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    if (frame.topLeft() != w->frameGeometry().topLeft())
        w->move(frame.topLeft());
}
