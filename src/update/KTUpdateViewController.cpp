/*
 * Decides what Cancel does in the launch window's download screen, after the base class has
 * stopped the download: quit for type 1, otherwise continue the start-up through the application
 * delegate.
 */
#include "KTUpdateViewController.h"

#include "platform/KTTerminate.h"
#include "shell/AppDelegate.h"

KTUpdateViewController::KTUpdateViewController(const QUrl &url, int type)
    : KTUpdateDownloadBaseViewController(url, type)
{
}

void KTUpdateViewController::didCancel()
{
    if (type() == 1) {
        KTTerminate::terminate();
        return;
    }
    // Without a delegate, Cancel only stops the download.
    if (AppDelegate *delegate = AppDelegate::sharedInstance())
        delegate->runNoUpdateFlow();
}
