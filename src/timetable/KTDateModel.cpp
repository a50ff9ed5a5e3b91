#include "KTDateModel.h"

#include "KTCalendar.h"

KT_REGISTER_MODEL(KTDateModel)

KTDateModel::KTDateModel(const QDateTime &date, qint64 lessonCount)
    : m_lessonCount(lessonCount), m_date(date)
{
}

QList<std::shared_ptr<KTDateModel>> KTDateModel::daysFrom(const QDateTime &now, int count)
{
    QList<std::shared_ptr<KTDateModel>> days;
    days.reserve(std::max(0, count));
    // Calendar days, not multiples of 86400 s: those repeat or skip a day around a clock change.
    for (int k = 0; k < count; ++k)
        days.append(std::make_shared<KTDateModel>(KTCalendar::startOfDayAfter(now, k), 0));
    return days;
}
