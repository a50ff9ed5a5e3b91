#include "KTMainWindowController.h"

#include "KTMainViewController.h"
#include "KTMainWindow.h"
#include "platform/KTLiveResizeTracker.h"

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
}

KTMainWindowController::~KTMainWindowController()
{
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
