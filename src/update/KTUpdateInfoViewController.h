#pragma once

#include "KTUpdateInfoBaseViewController.h"

// The update offer in the launch window: skip continues the start-up, update opens the
// download window, the close disc of a mandatory offer quits.
class KTUpdateInfoViewController : public KTUpdateInfoBaseViewController {
    Q_OBJECT
public:
    KTUpdateInfoViewController(const QString &version, const QString &des, int type, const QUrl &url);

    void skipUpdateVersion() override;
    void updateVersion() override;

protected:
    bool isSheet() const override { return false; }
};
