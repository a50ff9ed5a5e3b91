#pragma once

#include "timetable/models/KTHomeworkModel.h"
#include "timetable/models/KTLessonModel.h"
#include "timetable/models/KTPreviewModel.h"

#include <memory>

class KTBaseViewController;
class KTMeetingViewControllerDelegate;

// The one place where the timetable makes the screens it opens. Each operation makes a new
// screen, set up as it must be before the push, and hands it over unowned (the stack takes
// it). A screen that does not exist yet is a stand-in (KTPendingScreenViewController) that
// names it, keeps the record it was opened with and pops itself with its back button.
// Tests replace single operations by deriving.
class KTLessonScreenFactory {
public:
    virtual ~KTLessonScreenFactory() = default;

    // The live class of an interactive lesson, with its delegate and lesson set.
    virtual KTBaseViewController *makeMeetingScreen(const std::shared_ptr<KTLessonModel> &lesson,
                                                    KTMeetingViewControllerDelegate *delegate);
    // The live-stream audience screen of a lesson.
    virtual KTBaseViewController *makeAudienceScreen(const std::shared_ptr<KTLessonModel> &lesson);
    // The HLS screen of a lesson (which plays the lesson's own "hls" address).
    virtual KTBaseViewController *makeHlsScreen(const std::shared_ptr<KTLessonModel> &lesson);
    // The playback of a finished lesson's last recording.
    virtual KTBaseViewController *makePlayBackScreen(const std::shared_ptr<KTLessonModel> &lesson);
    // The course-material list of the very preview record the lesson holds.
    virtual KTBaseViewController *makeMaterialScreen(const std::shared_ptr<KTPreviewModel> &preview);
    // The answering screen of a homework just fetched in full.
    virtual KTBaseViewController *makeHomeworkScreen(const std::shared_ptr<KTHomeworkModel> &homework);
    virtual KTBaseViewController *makePersonalScreen();
    virtual KTBaseViewController *makeDeviceTestScreen();
    virtual KTBaseViewController *makeFeedbackScreen();
};
