/*
 * Owns the launch offer's screen and the window that shows it. The constructor builds the screen,
 * makes it a child of this controller and wraps it in a KTUpdateInfoWindow; the destructor deletes
 * both. The static registration gives the application delegate one factory for this offer window
 * and one for the download window.
 */
#include "KTUpdateInfoWindowController.h"

#include "KTUpdateInfoViewController.h"
#include "KTUpdateInfoWindow.h"
#include "KTUpdateWindowController.h"
#include "shell/AppDelegate.h"

KTUpdateInfoWindowController::KTUpdateInfoWindowController(const QString &version, const QString &des, int type,
                                                           const QUrl &url, QObject *parent)
    : KTBaseWindowController(parent), m_version(version), m_des(des), m_type(type), m_url(url)
{
    // The screen also gets this controller as its QObject parent; the destructor still deletes it
    // first, explicitly.
    m_updateinfoVC = KTBaseViewController::create<KTUpdateInfoViewController>(version, des, type, url);
    m_updateinfoVC->setParent(this);
    m_updateInfoWindow = new KTUpdateInfoWindow(m_updateinfoVC);
}

void KTUpdateInfoWindowController::registerAsUpdateWindows()
{
    AppDelegate::setUpdateWindowFactories(
        [](const QString &version, const QString &des, int type, const QUrl &url) -> KTBaseWindowController * {
            // Each call builds a new controller with no parent, from the offer's version, notes,
            // type and address.
            return new KTUpdateInfoWindowController(version, des, type, url);
        },
        [](const QUrl &url, int type) -> KTBaseWindowController * { return new KTUpdateWindowController(url, type); });
}

KTUpdateInfoWindowController::~KTUpdateInfoWindowController()
{
    // The screen first: it owns its view, which the window holds.
    delete m_updateinfoVC.data();
    // The window has no parent, so it is deleted here, after the screen.
    delete m_updateInfoWindow;
}

KTUpdateInfoViewController *KTUpdateInfoWindowController::updateinfoVC() const
{
    return m_updateinfoVC.data();
}

KTBaseWindow *KTUpdateInfoWindowController::window() const
{
    return m_updateInfoWindow;
}

KTBaseViewController *KTUpdateInfoWindowController::contentViewController() const
{
    return m_updateinfoVC.data();
}
