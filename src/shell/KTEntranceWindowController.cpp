/*
 * Builds the entrance stack and window once, in the constructor, and hands both to
 * KTBaseWindowController through window() and contentViewController().
 */
#include "KTEntranceWindowController.h"

#include "KTEntranceViewController.h"
#include "KTEntranceWindow.h"

KTEntranceWindowController::KTEntranceWindowController(QObject *parent)
    : KTBaseWindowController(parent)
{
    m_entranceViewController = KTBaseViewController::create<KTEntranceViewController>();
    m_entranceViewController->setParent(this);
    // The window has no parent, so the destructor deletes it, after the stack.
    m_entranceWindow = new KTEntranceWindow;
    m_entranceWindow->setContentViewController(m_entranceViewController);
}

KTEntranceWindowController::~KTEntranceWindowController()
{
    // data() is null if the stack was already destroyed, and deleting null does nothing.
    delete m_entranceViewController.data();
    delete m_entranceWindow;
}

KTEntranceViewController *KTEntranceWindowController::entranceViewController() const
{
    return m_entranceViewController.data();
}

KTBaseWindow *KTEntranceWindowController::window() const
{
    return m_entranceWindow;
}

KTBaseViewController *KTEntranceWindowController::contentViewController() const
{
    return m_entranceViewController.data();
}
