#pragma once

#include <QDateTime>
#include <QLocale>

// Calendar days as the timetable sees them: a day is the moment of its start, 00:00 local
// time; days, weekdays and "today" are taken in the system time zone.
namespace KTCalendar {

// The start of the local day that holds `moment` (the first existing moment of the day where
// a clock change skips midnight). Invalid for an invalid moment.
QDateTime startOfDay(const QDateTime &moment);
// The start of the local day `days` calendar days after the one that holds `moment`, whatever
// the length of the days between.
QDateTime startOfDayAfter(const QDateTime &moment, qint64 days);
// True when both lie on the same local calendar day.
bool isSameDay(const QDateTime &a, const QDateTime &b);
// True when `moment` lies on the local day of `now`.
bool isToday(const QDateTime &moment, const QDateTime &now = QDateTime::currentDateTime());
// The locale of date texts, following the interface language: 0 "zh_Hans_CN", 1 "ja_JP",
// 2 "en_US" (any other value is taken as English).
QLocale interfaceLocale();

} // namespace KTCalendar
