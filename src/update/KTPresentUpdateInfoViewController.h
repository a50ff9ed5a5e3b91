#pragma once

#include "KTPresentUpdateInfoViewControllerDelegate.h"
#include "KTUpdateInfoBaseViewController.h"
#include "shell/KTPresentationAnimator.h"

// The update offer as a sheet over the current window's root screen (the personal centre's
// update button). Skip only dismisses it; update dismisses it and then tells the delegate;
// the close disc of a mandatory offer quits.
//
//     auto *sheet = KTBaseViewController::create<KTPresentUpdateInfoViewController>(
//         version, des, type, QUrl(updateUrl));
//     sheet->setDelegate(this);
//     sheet->show();
//
// The delegate is not owned; once destroyed it is told nothing.
class KTPresentUpdateInfoViewController : public KTUpdateInfoBaseViewController, public KTPresentationAnimator {
    Q_OBJECT
public:
    KTPresentUpdateInfoViewController(const QString &version, const QString &des, int type, const QUrl &url);

    KTPresentUpdateInfoViewControllerDelegate *delegate() const;
    void setDelegate(KTPresentUpdateInfoViewControllerDelegate *delegate);

    // Presents the sheet over the current window; without one the sheet deletes itself.
    void show();

    void skipUpdateVersion() override;
    void updateVersion() override;

    void animatePresentationOfViewController(KTBaseViewController *presented,
                                             KTBaseViewController *presenter) override;
    void animateDismissalOfViewController(KTBaseViewController *presented, KTBaseViewController *presenter,
                                          std::function<void()> done) override;

protected:
    bool isSheet() const override { return true; }

private:
    bool dismiss();

    KTWeakDelegate<KTPresentUpdateInfoViewControllerDelegate> m_delegate;
    bool m_dismissing = false;
};
