/*
 * Owns the launch download's screen and its KTUpdateInfoWindow, building both in the constructor.
 * The destructor deletes the screen before the window, since the screen owns the view that the
 * window holds.
 */
#include "KTUpdateWindowController.h"

#include "KTUpdateInfoWindow.h"
#include "KTUpdateViewController.h"

KTUpdateWindowController::KTUpdateWindowController(const QUrl &url, int type, QObject *parent)
    : KTBaseWindowController(parent), m_url(url), m_type(type)
{
    m_updateVC = KTBaseViewController::create<KTUpdateViewController>(url, type);
    m_updateVC->setParent(this);
    m_updateWindow = new KTUpdateInfoWindow(m_updateVC);
}

KTUpdateWindowController::~KTUpdateWindowController()
{
    delete m_updateVC.data();
    // The window has no parent, so it is deleted explicitly.
    delete m_updateWindow;
}

KTUpdateViewController *KTUpdateWindowController::updateVC() const
{
    return m_updateVC.data();
}

KTBaseWindow *KTUpdateWindowController::window() const
{
    return m_updateWindow;
}

KTBaseViewController *KTUpdateWindowController::contentViewController() const
{
    return m_updateVC.data();
}
