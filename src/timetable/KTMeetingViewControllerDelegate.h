#pragma once

#include "platform/KTWeakDelegate.h"

// What the live class tells the screen that opened it.
class KTMeetingViewControllerDelegate : public KTDelegate {
public:
    // Sent once, right after the class has popped itself, when it closed because the
    // video-meeting service reported the course as over (not when the student left).
    virtual void toastShowCourseOver() = 0;
};
