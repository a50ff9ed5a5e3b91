#pragma once

#include "platform/KTWeakDelegate.h"

// Receiver of clicks on the teacher tile; the classroom screen serves it.
class KTSpeakerVideoViewDelegate : public KTDelegate {
public:
    // A mouse button went down on the teacher tile.
    virtual void clickSpeakVideoView() = 0;
};
