/*
 * Exposes one C entry point that the client calls after loading the module; it hands each of six
 * screen controllers to its registerWithTimetable() in turn.
 */
#include "KTScreensModule.h"
#include "classroom/KTMeetingViewController.h"
#include "devicetest/KTDetectViewController.h"
#include "feedback/KTFbOpitionViewController.h"
#include "homework/KTHomeworkViewController.h"
#include "materials/KTPreviewViewController.h"
#include "watching/KTWatchingScreens.h"

// Called by the client once, right after it loaded the module (see app/ScreensModule.cpp).
extern "C" Q_DECL_EXPORT void harborvale_register_screens()
{
    // The registrations run in the listed order, and no result of them is read here.
    KTPreviewViewController::registerWithTimetable();
    KTMeetingViewController::registerWithTimetable();
    KTDetectViewController::registerWithTimetable();
    KTFbOpitionViewController::registerWithTimetable();
    KTHomeworkViewController::registerWithTimetable();
    KTWatchingScreens::registerWithTimetable();
}
