#pragma once

#include "platform/KTWeakDelegate.h"

#include <memory>

class KTDateModel;

// The owner of the seven-day strip: hears which day was chosen.
class KTDateViewDelegate : public KTDelegate {
public:
    virtual void dateChanged(std::shared_ptr<KTDateModel> model) = 0;
};
