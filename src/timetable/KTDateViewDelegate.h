#pragma once

#include <memory>

class KTDateModel;

// The owner of the seven-day strip: hears which day was chosen.
class KTDateViewDelegate {
public:
    virtual ~KTDateViewDelegate() = default;
    virtual void dateChanged(std::shared_ptr<KTDateModel> model) = 0;
};
