#include "KTMainWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

KTMainWindow::KTMainWindow(QWidget *parent)
    : KTBaseWindow(parent)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    // 1280 × 800, or less on a small screen, so that the centred window fits on it.
    int width = 1280;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        width = std::min(width, int(available.width() * 0.9));
        width = std::min(width, int(available.height() * 0.9 / kMaximumHeightRatio));
    }
    width = std::max(width, kMinimumWidth);
    resize(width, int(width * kMaximumHeightRatio));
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
