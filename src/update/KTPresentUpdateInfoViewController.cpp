/*
 * Shows the update offer as a sheet and acts as its own presentation animator, fading it in over
 * the presenter's content view and out again. Skip and update both go through dismiss(), whose
 * flag lets only the first click act; update then tells the weakly held delegate to present the
 * download.
 */
#include "KTPresentUpdateInfoViewController.h"

#include "platform/KTFade.h"
#include "platform/KTOverlay.h"
#include "platform/KTPlacement.h"
#include "shell/KTCurrentWindow.h"

KTPresentUpdateInfoViewController::KTPresentUpdateInfoViewController(const QString &version, const QString &des,
                                                                     int type, const QUrl &url)
    : KTUpdateInfoBaseViewController(version, des, type, url)
{
}

KTPresentUpdateInfoViewControllerDelegate *KTPresentUpdateInfoViewController::delegate() const
{
    // The weak delegate returns null once the delegate is destroyed, so callers must check the
    // result.
    return m_delegate.get();
}

void KTPresentUpdateInfoViewController::setDelegate(KTPresentUpdateInfoViewControllerDelegate *delegate)
{
    m_delegate = delegate;
}

void KTPresentUpdateInfoViewController::show()
{
    KTBaseViewController *presenter = KTCurrentWindow::contentViewController();
    if (!presenter) {
        // With no window to present over, the sheet schedules its own deletion instead of leaking.
        deleteLater();
        return;
    }
    // Passing itself as the animator routes the presentation through the two animate methods
    // below.
    presenter->presentViewController(this, this);
}

bool KTPresentUpdateInfoViewController::dismiss()
{
    // A second click during the fade-out does nothing more.
    if (m_dismissing)
        return false;
    // The flag is never reset, so a sheet is dismissed at most once in its life.
    m_dismissing = true;
    // Without a presenter nothing is dismissed, but the call still counts as the first and returns
    // true.
    if (KTBaseViewController *presenter = presentingViewController())
        presenter->dismissViewController(this);
    return true;
}

void KTPresentUpdateInfoViewController::skipUpdateVersion()
{
    dismiss();
}

void KTPresentUpdateInfoViewController::updateVersion()
{
    // Read before dismissing, so the delegate is looked up while the sheet is still fully shown.
    KTPresentUpdateInfoViewControllerDelegate *d = delegate();
    // Only the first dismiss tells the delegate, so a double click presents the download once.
    if (dismiss() && d)
        d->presentUpdateView();
}

void KTPresentUpdateInfoViewController::animatePresentationOfViewController(KTBaseViewController *presented,
                                                                            KTBaseViewController *presenter)
{
    // The overlay goes into the presenter's content view, and placement then lays that view out
    // again with the sheet in it.
    KTOverlay::present(presented->view(), presenter->contentView());
    KTPlacement::apply(presenter->contentView());
}

void KTPresentUpdateInfoViewController::animateDismissalOfViewController(KTBaseViewController *presented,
                                                                         KTBaseViewController *,
                                                                         std::function<void()> done)
{
    // done runs once the fade of the default length ends, letting the presenter finish dismissal
    // only after the sheet has disappeared.
    KTOverlay::dismiss(presented->view(), KTFade::kDefaultDuration, std::move(done));
}
