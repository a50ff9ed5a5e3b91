/*
 * Builds each timetable screen through a per-screen maker held in a process-wide registry. When no
 * maker is registered, it falls back to a KTPendingScreenViewController that carries the screen's
 * class name and the request's lesson, preview and homework records. registerScreen and
 * registeredMaker are the only code that touch the map. make copies the maker before calling it.
 * Each public make…Screen operation only packs its arguments into a Request, setting just the
 * fields that screen uses, and passes the class name used for the fallback.
 */
#include "KTLessonScreenFactory.h"

#include "timetable/KTPendingScreenViewController.h"

#include <map>

namespace {

// A function-local static, so the map is built on the first call, whenever and from wherever that
// first registration or lookup happens.
std::map<KTLessonScreenFactory::Screen, KTLessonScreenFactory::Maker> &makers()
{
    static std::map<KTLessonScreenFactory::Screen, KTLessonScreenFactory::Maker> registered;
    return registered;
}

} // namespace

void KTLessonScreenFactory::registerScreen(Screen screen, Maker maker)
{
    // An empty std::function erases the entry instead of storing it, so registeredMaker then
    // reports none and make falls back to the pending screen. Registering twice for one screen
    // keeps only the last maker.
    if (maker)
        makers()[screen] = std::move(maker);
    else
        makers().erase(screen);
}

KTLessonScreenFactory::Maker KTLessonScreenFactory::registeredMaker(Screen screen)
{
    const auto registered = makers().find(screen);
    // Returns a copy rather than a reference into the map, so the caller's maker is unaffected if
    // the entry is later replaced or erased. A missing screen yields an empty Maker that tests
    // false.
    return registered != makers().end() ? registered->second : Maker();
}

KTBaseViewController *KTLessonScreenFactory::make(Screen screen, const Request &request, const QString &className)
{
    // A copy: the maker may replace its own registration while it runs.
    if (const Maker maker = registeredMaker(screen))
        return maker(request);
    // With no maker, the pending screen gets the class name and all three records, even those the
    // request leaves null.
    return KTBaseViewController::create<KTPendingScreenViewController>(className, request.lesson, request.preview,
                                                                        request.homework);
}

// KTMeetingViewController: plain construction, then setDelegate: and setLessonModel:.
KTBaseViewController *KTLessonScreenFactory::makeMeetingScreen(const std::shared_ptr<KTLessonModel> &lesson,
                                                               KTMeetingViewControllerDelegate *delegate)
{
    // Only the lesson and the delegate are set; preview and homework stay null.
    return make(Screen::Meeting, {lesson, nullptr, nullptr, delegate}, QStringLiteral("KTMeetingViewController"));
}

// KTAudienceViewController initWithModel: the lesson.
KTBaseViewController *KTLessonScreenFactory::makeAudienceScreen(const std::shared_ptr<KTLessonModel> &lesson)
{
    return make(Screen::Audience, {lesson, nullptr, nullptr, nullptr}, QStringLiteral("KTAudienceViewController"));
}

// KTHlsViewController: plain construction, then setLessonModel:.
KTBaseViewController *KTLessonScreenFactory::makeHlsScreen(const std::shared_ptr<KTLessonModel> &lesson)
{
    return make(Screen::Hls, {lesson, nullptr, nullptr, nullptr}, QStringLiteral("KTHlsViewController"));
}

// KTPlayBackViewController: plain construction, then setLessonModel:.
KTBaseViewController *KTLessonScreenFactory::makePlayBackScreen(const std::shared_ptr<KTLessonModel> &lesson)
{
    return make(Screen::PlayBack, {lesson, nullptr, nullptr, nullptr}, QStringLiteral("KTPlayBackViewController"));
}

// The only operation whose record is the preview: lesson and homework stay null, and the fallback
// class name differs from the operation's name.
KTBaseViewController *KTLessonScreenFactory::makeMaterialScreen(const std::shared_ptr<KTPreviewModel> &preview)
{
    return make(Screen::Material, {nullptr, preview, nullptr, nullptr}, QStringLiteral("KTPreviewViewController"));
}

// KTHomeworkViewController initWithModel: the fetched homework.
KTBaseViewController *KTLessonScreenFactory::makeHomeworkScreen(const std::shared_ptr<KTHomeworkModel> &homework)
{
    return make(Screen::Homework, {nullptr, nullptr, homework, nullptr}, QStringLiteral("KTHomeworkViewController"));
}

// KTPersonalViewController: plain construction.
KTBaseViewController *KTLessonScreenFactory::makePersonalScreen()
{
    // An empty Request: all three records are null and the delegate is nullptr.
    return make(Screen::Personal, {}, QStringLiteral("KTPersonalViewController"));
}

// KTDetectViewController: plain construction.
KTBaseViewController *KTLessonScreenFactory::makeDeviceTestScreen()
{
    return make(Screen::DeviceTest, {}, QStringLiteral("KTDetectViewController"));
}

// KTFbOpitionViewController: plain construction.
KTBaseViewController *KTLessonScreenFactory::makeFeedbackScreen()
{
    return make(Screen::Feedback, {}, QStringLiteral("KTFbOpitionViewController"));
}
