#pragma once

#include "timetable/models/KTHomeworkModel.h"
#include "timetable/models/KTLessonModel.h"
#include "timetable/models/KTPreviewModel.h"

#include <QString>
#include <functional>
#include <memory>

class KTBaseViewController;
class KTMeetingViewControllerDelegate;

// The one place where the timetable makes the screens it opens. Each operation makes a new
// screen, set up as it must be before the push, and hands it over unowned (the stack takes
// it). The screens belong to other subsystems, which register how each is made at start-up
// (app/main.cpp), so the timetable includes none of them. A screen nobody registered is a
// stand-in (KTPendingScreenViewController) that names it, keeps the record it was opened with
// and pops itself with its back button. Tests replace single operations by deriving.
class KTLessonScreenFactory {
public:
    enum class Screen { Meeting, Audience, Hls, PlayBack, Material, Homework, Personal, DeviceTest, Feedback };
    // What a screen is opened with; only the fields its operation below names are set.
    struct Request {
        std::shared_ptr<KTLessonModel> lesson;
        std::shared_ptr<KTPreviewModel> preview;
        std::shared_ptr<KTHomeworkModel> homework;
        KTMeetingViewControllerDelegate *meetingDelegate = nullptr;
    };
    using Maker = std::function<KTBaseViewController *(const Request &request)>;

    // Replaces the maker of `screen`; an empty one brings the stand-in back. A maker may
    // replace registrations, its own included, while it runs. One that returns null opens
    // nothing (it has told the student why).
    static void registerScreen(Screen screen, Maker maker);
    // The maker registered for `screen`, empty when there is none.
    static Maker registeredMaker(Screen screen);
    // Makes `screen` a T, created bare or with the request's record that `record` names.
    template <class T>
    static void registerScreenOf(Screen screen)
    {
        registerScreen(screen, [](const Request &) { return T::template create<T>(); });
    }
    template <class T, class Record>
    static void registerScreenOf(Screen screen, std::shared_ptr<Record> Request::*record)
    {
        registerScreen(screen, [record](const Request &request) { return T::template create<T>(request.*record); });
    }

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

private:
    // The registered screen, else the stand-in named `className`.
    static KTBaseViewController *make(Screen screen, const Request &request, const QString &className);
};
