#pragma once

#include "KTUpdateDownloadBaseViewController.h"
#include "shell/KTPresentationAnimator.h"

// The update download as a sheet over the current window's root screen (the personal
// centre, after the offer sheet). Cancel only dismisses it, whatever the update type.
//
//     KTBaseViewController::create<KTPresentUpdateViewController>(QUrl(updateUrl))->show();
class KTPresentUpdateViewController : public KTUpdateDownloadBaseViewController, public KTPresentationAnimator {
    Q_OBJECT
public:
    explicit KTPresentUpdateViewController(const QUrl &url);

    // Presents the sheet over the current window; without one the sheet deletes itself.
    void show();

    void animatePresentationOfViewController(KTBaseViewController *presented,
                                             KTBaseViewController *presenter) override;
    void animateDismissalOfViewController(KTBaseViewController *presented, KTBaseViewController *presenter,
                                          std::function<void()> done) override;

protected:
    bool isSheet() const override { return true; }
    void didCancel() override;
};
