#pragma once

#include "KTWorkSheet.h"

// Covers the window with a spinning indicator while the files of an answer upload; only the
// homework screen closes it (`depriveShow`).
class KTWorkIndicatorViewController : public KTWorkSheet {
    Q_OBJECT
public:
    QWidget *containerView();
    void depriveShow() { dismiss(); }

protected:
    friend class KTBaseViewController;
    KTWorkIndicatorViewController() = default;
    void layoutViews() override;

private:
    QPointer<QWidget> m_containerView;
};
