/*
 * Registers the three watching screens with the timetable's lesson screen factory. Each one is
 * built from the request's lesson when the factory is asked for that screen kind.
 */
#include "KTWatchingScreens.h"

#include "KTAudienceViewController.h"
#include "KTHlsViewController.h"
#include "KTPlayBackViewController.h"
#include "timetable/KTLessonScreenFactory.h"

void KTWatchingScreens::registerWithTimetable()
{
    using Factory = KTLessonScreenFactory;
    // The audience screen is built through its own initWithModel, not a makeScreen.
    Factory::registerScreen(Factory::Screen::Audience, [](const Factory::Request &request) {
        return KTAudienceViewController::initWithModel(request.lesson);
    });
    Factory::registerScreen(Factory::Screen::Hls, [](const Factory::Request &request) {
        return KTHlsViewController::makeScreen(request.lesson);
    });
    Factory::registerScreen(Factory::Screen::PlayBack, [](const Factory::Request &request) {
        return KTPlayBackViewController::makeScreen(request.lesson);
    });
}
