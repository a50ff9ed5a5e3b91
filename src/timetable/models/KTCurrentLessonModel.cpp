#include "KTCurrentLessonModel.h"

#include <algorithm>

KT_REGISTER_MODEL(KTCurrentLessonModel)

KTCurrentLessonModel &KTCurrentLessonModel::sharedInstance()
{
    // A function-local static is made exactly once, even when first calls race.
    static KTCurrentLessonModel lesson;
    return lesson;
}

bool KTCurrentLessonModel::recordLeaving(const QDateTime &now)
{
    if (!m_beginTime.isValid() || !now.isValid() || !(m_beginTime < now))
        return false;
    const QDateTime start = m_intoClassTime.isValid() && m_intoClassTime > m_beginTime ? m_intoClassTime
                                                                                        : m_beginTime;
    const bool pastEnd = m_endTime.isValid() && now > m_endTime;
    const QDateTime stop = pastEnd ? m_endTime : now;
    // Integer division truncates towards zero.
    m_duration = std::max<qint64>(0, start.msecsTo(stop) / 1000);
    m_isLeave = !pastEnd;
    return true;
}
