#include "KTMainWindow.h"

#include <QEvent>
#include <cmath>

KTMainWindow::KTMainWindow(QWidget *parent)
    : KTBaseWindow(parent)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    resize(1280, 800);
}

void KTMainWindow::resizeEvent(QResizeEvent *event)
{
    KTBaseWindow::resizeEvent(event);
    limitHeight();
}

void KTMainWindow::changeEvent(QEvent *event)
{
    KTBaseWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        limitHeight();
}

// Qt has no aspect-ratio limit for windows: the height limit follows the width on every
// resize, so the window manager cannot make the window higher, and a narrower width pulls
// the height down with it.
void KTMainWindow::limitHeight()
{
    if (isFullScreen()) {
        setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    const QWidget *content = centralWidget();
    const int chrome = content ? height() - content->height() : 0;
    const int contentWidth = content ? content->width() : width();
    const int limit = int(std::floor(kMaximumHeightRatio * contentWidth)) + std::max(0, chrome);
    if (maximumHeight() != limit)
        setMaximumHeight(std::max(limit, minimumHeight()));
}
