#pragma once

#include "platform/KTWeakDelegate.h"

// Told by the update offer sheet that the student chose to update; presents the download.
class KTPresentUpdateInfoViewControllerDelegate : public KTDelegate {
public:
    virtual void presentUpdateView() = 0;
};
