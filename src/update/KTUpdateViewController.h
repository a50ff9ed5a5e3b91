#pragma once

#include "KTUpdateDownloadBaseViewController.h"

// The update download in the launch window. Cancel quits the client for a mandatory update
// (type 1) and otherwise continues the start-up, once; the window stays until the start-up
// replaces it.
class KTUpdateViewController : public KTUpdateDownloadBaseViewController {
    Q_OBJECT
public:
    KTUpdateViewController(const QUrl &url, int type);

protected:
    bool isSheet() const override { return false; }
    void didCancel() override;
};
