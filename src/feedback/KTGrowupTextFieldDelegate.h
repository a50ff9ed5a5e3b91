#pragma once

#include "platform/KTWeakDelegate.h"

class KTGrowupTextFieldDelegate : public KTDelegate {
public:
    // The text changed (and has been capped): the owner fits the field's height to it.
    virtual void reHeight() = 0;
};
