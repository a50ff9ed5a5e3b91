#pragma once

#include "platform/KTWeakDelegate.h"

// Answers the personal centre's container: whether the pointer is inside the nickname field
// (`obtainTextFieldBeInside`), and ends a nickname edit (`submitUserName`).
class KTPersonalContainerViewDelegate : public KTDelegate {
public:
    virtual bool obtainTextFieldBeInside() = 0;
    virtual void submitUserName() = 0;
};
