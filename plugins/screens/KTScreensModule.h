#pragma once

#include "timetable/KTLessonScreenFactory.h"

#include <array>

// The screens that need Qt Multimedia and Qt Pdf (the live class, watching, course materials,
// homework, the device test and feedback) live in a module of their own that the client loads
// with the first of them the student opens, so those libraries cost nothing at start-up.
namespace KTScreensModule {

// The kinds of screen the module registers with the timetable.
inline constexpr std::array kScreens{
    KTLessonScreenFactory::Screen::Meeting,  KTLessonScreenFactory::Screen::Audience,
    KTLessonScreenFactory::Screen::Hls,      KTLessonScreenFactory::Screen::PlayBack,
    KTLessonScreenFactory::Screen::Material, KTLessonScreenFactory::Screen::Homework,
    KTLessonScreenFactory::Screen::DeviceTest, KTLessonScreenFactory::Screen::Feedback,
};

// The module's one entry point: registers the real makers of every kind above.
inline constexpr char kEntryPoint[] = "harborvale_register_screens";

} // namespace KTScreensModule
