#pragma once

#include "platform/KTWeakDelegate.h"

class KTRoundedButton;

// Receiver of the feedback popover's choices; the classroom screen serves it.
class KTFeedBackViewControllerDelegate : public KTDelegate {
public:
    // One of the popover's three buttons was pressed. The button carries its feedback code
    // (40001, 40002 or 40003) in its "tag" property and shows the colour of the choice as its
    // background colour. The popover stays open.
    virtual void feedBack(KTRoundedButton *button) = 0;
};
