#include "KTUpdateInfoViewController.h"

#include "shell/AppDelegate.h"
#include "shell/KTButton.h"

KTUpdateInfoViewController::KTUpdateInfoViewController(const QString &version, const QString &des, int type,
                                                       const QUrl &url)
    : KTUpdateInfoBaseViewController(version, des, type, url)
{
}

void KTUpdateInfoViewController::skipUpdateVersion()
{
    // The window stays until the continued start-up replaces it; one press starts it, and
    // an update asked for now would open a download that the start-up then closes.
    btnCancel()->setEnabled(false);
    btnUpdate()->setEnabled(false);
    if (AppDelegate *delegate = AppDelegate::sharedInstance())
        delegate->runNoUpdateFlow();
}

void KTUpdateInfoViewController::updateVersion()
{
    if (AppDelegate *delegate = AppDelegate::sharedInstance())
        delegate->fadeToUpdate();
}
