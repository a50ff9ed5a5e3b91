#include "KTLessonScreenFactory.h"

#include "account/KTPersonalViewController.h"
#include "materials/KTPreviewViewController.h"
#include "timetable/KTPendingScreenViewController.h"

// A screen whose class does not exist yet is a stand-in; replace the body of its operation with
// the real construction (as the comment over it says) when it does.

// KTMeetingViewController: plain construction, then setDelegate: and setLessonModel:.
KTBaseViewController *KTLessonScreenFactory::makeMeetingScreen(const std::shared_ptr<KTLessonModel> &lesson,
                                                               KTMeetingViewControllerDelegate *)
{
    return KTBaseViewController::create<KTPendingScreenViewController>(QStringLiteral("KTMeetingViewController"),
                                                                        lesson);
}

// KTAudienceViewController initWithModel: the lesson.
KTBaseViewController *KTLessonScreenFactory::makeAudienceScreen(const std::shared_ptr<KTLessonModel> &lesson)
{
    return KTBaseViewController::create<KTPendingScreenViewController>(QStringLiteral("KTAudienceViewController"),
                                                                        lesson);
}

// KTHlsViewController: plain construction, then setLessonModel:.
KTBaseViewController *KTLessonScreenFactory::makeHlsScreen(const std::shared_ptr<KTLessonModel> &lesson)
{
    return KTBaseViewController::create<KTPendingScreenViewController>(QStringLiteral("KTHlsViewController"),
                                                                        lesson);
}

// KTPlayBackViewController: plain construction, then setLessonModel:.
KTBaseViewController *KTLessonScreenFactory::makePlayBackScreen(const std::shared_ptr<KTLessonModel> &lesson)
{
    return KTBaseViewController::create<KTPendingScreenViewController>(QStringLiteral("KTPlayBackViewController"),
                                                                        lesson);
}

KTBaseViewController *KTLessonScreenFactory::makeMaterialScreen(const std::shared_ptr<KTPreviewModel> &preview)
{
    return KTPreviewViewController::makeScreen(preview);
}

// KTHomeworkViewController initWithModel: the fetched homework.
KTBaseViewController *KTLessonScreenFactory::makeHomeworkScreen(const std::shared_ptr<KTHomeworkModel> &homework)
{
    return KTBaseViewController::create<KTPendingScreenViewController>(QStringLiteral("KTHomeworkViewController"),
                                                                        nullptr, nullptr, homework);
}

KTBaseViewController *KTLessonScreenFactory::makePersonalScreen()
{
    return KTBaseViewController::create<KTPersonalViewController>();
}

// KTDetectViewController: plain construction.
KTBaseViewController *KTLessonScreenFactory::makeDeviceTestScreen()
{
    return KTBaseViewController::create<KTPendingScreenViewController>(QStringLiteral("KTDetectViewController"));
}

// KTFbOpitionViewController: plain construction.
KTBaseViewController *KTLessonScreenFactory::makeFeedbackScreen()
{
    return KTBaseViewController::create<KTPendingScreenViewController>(QStringLiteral("KTFbOpitionViewController"));
}
