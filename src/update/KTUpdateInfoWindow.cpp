#include "KTUpdateInfoWindow.h"

#include "shell/KTBaseViewController.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QWindow>

KTUpdateInfoWindow::KTUpdateInfoWindow(KTBaseViewController *contentViewController, QWidget *parent)
    : KTBaseWindow(parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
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

// Presses that no child takes (the clear background and the card) arrive here.
void KTUpdateInfoWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        KTBaseWindow::mousePressEvent(event);
        return;
    }
    event->accept();
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    m_dragging = true;
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void KTUpdateInfoWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
        return;
    }
    KTBaseWindow::mouseMoveEvent(event);
}

void KTUpdateInfoWindow::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    KTBaseWindow::mouseReleaseEvent(event);
}
