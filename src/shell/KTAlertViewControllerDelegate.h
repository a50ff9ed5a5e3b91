#pragma once

#include "platform/KTWeakDelegate.h"

// Hears which button of a KTAlertViewController was pressed, as soon as the alert starts
// going away.
class KTAlertViewControllerDelegate : public KTDelegate {
public:
    virtual void didConfirm() = 0;
    virtual void didCancel() = 0;
};
