/*
 * Turns a window's stream of resize events into one resizeStarted and resizeEnded pair through an
 * event filter; the single-shot timer restarts on each resize, so its timeout marks the settle.
 */
#include "KTLiveResizeTracker.h"

#include <QEvent>
#include <QWidget>

KTLiveResizeTracker::KTLiveResizeTracker(QWidget *window, int settleMs)
    : QObject(window), m_window(window)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &KTLiveResizeTracker::end);
    if (window)
        window->installEventFilter(this);
}

bool KTLiveResizeTracker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Resize:
        // The size a window is given while it is shown for the first time is no live resize.
        if (!m_window->isVisible())
            break;
        if (!m_resizing) {
            m_resizing = true;
            emit resizeStarted();
        }
        m_settle.start();
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::Hide:
        end();
        break;
    default:
        break;
    }
    // Events always go on to the window; the tracker only watches them.
    return false;
}

void KTLiveResizeTracker::end()
{
    m_settle.stop();
    // A release or hide with no resize under way emits nothing, so ordinary clicks stay silent.
    if (!m_resizing)
        return;
    m_resizing = false;
    emit resizeEnded();
}
