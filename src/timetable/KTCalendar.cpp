/*
 * Day arithmetic for the timetable on local calendar dates: each moment is converted to local
 * time, reduced to its date, and turned back into the first moment of that date.
 */
#include "KTCalendar.h"

#include "shell/KTLanguageManager.h"

namespace KTCalendar {

QDateTime startOfDay(const QDateTime &moment)
{
    if (!moment.isValid())
        return {};
    // QDate::startOfDay returns the first valid local moment of the date.
    return moment.toLocalTime().date().startOfDay();
}

QDateTime startOfDayAfter(const QDateTime &moment, qint64 days)
{
    if (!moment.isValid())
        return {};
    // Days are added to the date rather than seconds to the moment, so a 23- or 25-hour day still
    // lands at a day's start. For example, two days after 22:00 on the 3rd gives 00:00 on the 5th.
    return moment.toLocalTime().date().addDays(days).startOfDay();
}

bool isSameDay(const QDateTime &a, const QDateTime &b)
{
    // An invalid moment is never on the same day as anything, not even another invalid one.
    return a.isValid() && b.isValid() && a.toLocalTime().date() == b.toLocalTime().date();
}

bool isToday(const QDateTime &moment, const QDateTime &now)
{
    return isSameDay(moment, now);
}

QLocale interfaceLocale()
{
    // Any other language falls through to US English.
    switch (KTLanguageManager::sharedInstance().currentLanguage()) {
    case KTLanguageManager::SimplifiedChinese:
        return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    case KTLanguageManager::Japanese:
        return QLocale(QLocale::Japanese, QLocale::Japan);
    default:
        return QLocale(QLocale::English, QLocale::UnitedStates);
    }
}

} // namespace KTCalendar
