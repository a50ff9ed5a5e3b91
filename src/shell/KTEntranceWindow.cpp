#include "KTEntranceWindow.h"

#include <QMouseEvent>
#include <QWindow>

KTEntranceWindow::KTEntranceWindow(QWidget *parent)
    : KTBaseWindow(parent)
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(kWidth, kHeight);
}

// Presses that no child takes (the background) arrive here.
void KTEntranceWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        KTBaseWindow::mousePressEvent(event);
        return;
    }
    event->accept();
    // The window manager moves the window where it can; otherwise follow the mouse ourselves.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    m_dragging = true;
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void KTEntranceWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
        return;
    }
    KTBaseWindow::mouseMoveEvent(event);
}

void KTEntranceWindow::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    KTBaseWindow::mouseReleaseEvent(event);
}
