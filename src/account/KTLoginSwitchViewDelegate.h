#pragma once

#include "platform/KTWeakDelegate.h"

class KTLoginSwitchView;

// Hears that the student picked another tab of a KTLoginSwitchView (`switchView` with the
// view and the new index).
class KTLoginSwitchViewDelegate : public KTDelegate {
public:
    virtual void switchView(KTLoginSwitchView *switchView, long index) = 0;
};
