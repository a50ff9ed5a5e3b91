#pragma once

#include "shell/KTBaseViewController.h"

#include <QPointer>

#include <QPushButton>

// The homework's sheets: laid over the whole content of the current window on a black
// backdrop at 40 % that takes every click, fading in and out over 0.4 s. A sheet is made with
// KTBaseViewController::create, shown with `show` (which hands it to the window's root screen)
// and goes with `dismiss`; without a current window it is not shown and deletes itself.
class KTWorkSheet : public KTBaseViewController {
    Q_OBJECT
public:
    void show();
    void dismiss();
    // Takes the clicks that land on the backdrop.
    QPushButton *backdropButton() const { return m_backdropButton; }

protected:
    KTWorkSheet() = default;
    // The common frame; subclasses call it first and place their card in contentView().
    void layoutViews() override;

private:
    QPointer<QPushButton> m_backdropButton;
};
