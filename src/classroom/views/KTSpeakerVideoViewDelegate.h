#pragma once

#include "platform/KTWeakDelegate.h"

// Told when the student clicks the teacher tile; the classroom swaps teacher and content.
class KTSpeakerVideoViewDelegate : public KTDelegate {
public:
    virtual void clickSpeakVideoView() = 0;
};
