/*
 * Gives the sign-in window a frame with only a title and close button, a fixed size, and dragging
 * by its background.
 */
#include "KTEntranceWindow.h"

KTEntranceWindow::KTEntranceWindow(QWidget *parent)
    : KTBaseWindow(parent)
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(kWidth, kHeight);
    setMovableByWindowBackground(true);
}
