#include "KTUpdateInfoWindow.h"

#include "shell/KTBaseViewController.h"

#include <QCloseEvent>

KTUpdateInfoWindow::KTUpdateInfoWindow(KTBaseViewController *contentViewController, QWidget *parent)
    : KTBaseWindow(parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setMovableByWindowBackground(true);
    setContentViewController(contentViewController);
    // The window takes its content's size and keeps it.
    if (contentViewController)
        setFixedSize(contentViewController->view()->minimumSize().expandedTo(contentViewController->view()->sizeHint()));
}

// The window manager's close (a spontaneous event) is refused. Closes the client asks for
// itself (hiding the window, quitting) go through.
void KTUpdateInfoWindow::closeEvent(QCloseEvent *event)
{
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    KTBaseWindow::closeEvent(event);
}
