/*
 * Builds and owns the main window and its screen stack, and wires the live-resize tracker's start
 * and end signals to forward to the stack and to each screen on it. It also filters the window's
 * events. A close it did not cause by hiding the window queues windowClosedByStudent on the event
 * loop. Once the window has really gone hidden, that call tears down and dismisses the presented
 * sheets that hold live media, then pops such screens off the stack.
 */
#include "KTMainWindowController.h"

#include "KTMainViewController.h"
#include "KTMainWindow.h"
#include "platform/KTLiveResizeTracker.h"

#include <QEvent>

KTMainWindowController::KTMainWindowController(QObject *parent)
    : KTBaseWindowController(parent)
{
    m_mainViewController = KTBaseViewController::create<KTMainViewController>();
    m_mainViewController->setParent(this);
    m_mainWindow = new KTMainWindow;
    m_mainWindow->setContentViewController(m_mainViewController);
    m_tracker = new KTLiveResizeTracker(m_mainWindow);
    connect(m_tracker, &KTLiveResizeTracker::resizeStarted, this, &KTMainWindowController::windowWillStartLiveResize);
    connect(m_tracker, &KTLiveResizeTracker::resizeEnded, this, &KTMainWindowController::windowDidEndLiveResize);
    m_mainWindow->installEventFilter(this);
}

KTMainWindowController::~KTMainWindowController()
{
    // Removed before anything is destroyed, so that events the window sends during teardown no
    // longer reach eventFilter and queue a close call.
    m_mainWindow->removeEventFilter(this);
    tearDownScreens();
    // Screens first: they own their views, which the window holds.
    delete m_mainViewController.data();
    delete m_mainWindow;
}

KTMainViewController *KTMainWindowController::mainViewController() const
{
    return m_mainViewController.data();
}

KTBaseWindow *KTMainWindowController::window() const
{
    return m_mainWindow;
}

KTBaseViewController *KTMainWindowController::contentViewController() const
{
    return m_mainViewController.data();
}

void KTMainWindowController::windowWillStartLiveResize()
{
    // The QPointer reads null once the stack has been deleted, as it is in the destructor.
    if (!m_mainViewController)
        return;
    m_mainViewController->windowWillStartResize();
    for (KTBaseViewController *screen : m_mainViewController->viewControllers())
        screen->windowWillStartResize();
}

void KTMainWindowController::windowDidEndLiveResize()
{
    if (!m_mainViewController)
        return;
    m_mainViewController->windowDidEndResize();
    for (KTBaseViewController *screen : m_mainViewController->viewControllers())
        screen->windowDidEndResize();
}

bool KTMainWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // The window's own handler decides whether it closes; what it shows ends once it has.
    if (watched == m_mainWindow && event->type() == QEvent::Close && !isHidingWindow())
        QMetaObject::invokeMethod(this, &KTMainWindowController::windowClosedByStudent, Qt::QueuedConnection);
    return KTBaseWindowController::eventFilter(watched, event);
}

void KTMainWindowController::windowClosedByStudent()
{
    // It runs queued, after the window's close handler. A window that is still visible refused the
    // close, so nothing ends.
    if (!m_mainViewController || !m_mainWindow || m_mainWindow->isVisible())
        return;
    // The list is copied because dismissing a sheet changes the presented list while the loop
    // walks it.
    const std::vector<KTBaseViewController *> sheets = m_mainViewController->presentedViewControllers();
    for (KTBaseViewController *sheet : sheets) {
        if (sheet->holdsLiveMedia()) {
            sheet->tearDown();
            m_mainViewController->dismissViewController(sheet);
        }
    }
    m_mainViewController->popScreensHoldingLiveMedia();
}
