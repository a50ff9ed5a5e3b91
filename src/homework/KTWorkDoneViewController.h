#pragma once

#include "KTWorkSheet.h"

class QLabel;
class KTButton;

// The card that tells the student the homework is done; OK closes it.
class KTWorkDoneViewController : public KTWorkSheet {
    Q_OBJECT
public:
    QWidget *containerView();
    QWidget *insideView();
    QLabel *txtTip();
    QLabel *txtInfo();
    KTButton *btnConfirm();
    void confirm() { dismiss(); }

protected:
    friend class KTBaseViewController;
    KTWorkDoneViewController() = default;
    void layoutViews() override;
    void viewWillLayout() override;

private:
    QPointer<QWidget> m_containerView;
    QPointer<QWidget> m_insideView;
    QPointer<QLabel> m_txtTip;
    QPointer<QLabel> m_txtInfo;
    QPointer<KTButton> m_btnConfirm;
};
