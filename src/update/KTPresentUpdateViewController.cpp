/*
 * Shows the update download as a sheet over the current window's content view and animates it as
 * its own presenter, fading in on show and out on cancel.
 */
#include "KTPresentUpdateViewController.h"

#include "platform/KTFade.h"
#include "platform/KTOverlay.h"
#include "platform/KTPlacement.h"
#include "shell/KTCurrentWindow.h"

KTPresentUpdateViewController::KTPresentUpdateViewController(const QUrl &url)
    : KTUpdateDownloadBaseViewController(url, 0)
{
}

void KTPresentUpdateViewController::show()
{
    KTBaseViewController *presenter = KTCurrentWindow::contentViewController();
    if (!presenter) {
        // With no window to present over, the sheet schedules its own deletion.
        deleteLater();
        return;
    }
    // Passing itself as the animator routes the presentation through the animate methods below.
    presenter->presentViewController(this, this);
}

void KTPresentUpdateViewController::didCancel()
{
    // Dismisses only while still presented; with no presenter a cancel does nothing.
    if (KTBaseViewController *presenter = presentingViewController())
        presenter->dismissViewController(this);
}

void KTPresentUpdateViewController::animatePresentationOfViewController(KTBaseViewController *presented,
                                                                        KTBaseViewController *presenter)
{
    // The overlay goes into the presenter's content view, and placement then lays that view out
    // again.
    KTOverlay::present(presented->view(), presenter->contentView());
    KTPlacement::apply(presenter->contentView());
}

void KTPresentUpdateViewController::animateDismissalOfViewController(KTBaseViewController *presented,
                                                                     KTBaseViewController *,
                                                                     std::function<void()> done)
{
    // done is handed to the fade, so dismissal completes after the default-length fade-out.
    KTOverlay::dismiss(presented->view(), KTFade::kDefaultDuration, std::move(done));
}
