#pragma once

#include "shell/KTBaseModel.h"

#include <QDateTime>
#include <QList>
#include <memory>

// One day of the seven-day strip: its start (00:00 local time) and its number of lessons.
// Made only by the client, never read from JSON (its fields are no properties).
class KTDateModel : public KTBaseModel {
    Q_GADGET
    KT_MODEL(KTDateModel)

public:
    KTDateModel(const QDateTime &date, qint64 lessonCount);

    // `count` days from the one that holds `now`, each at the start of its own local calendar
    // day with a count of 0: consecutive calendar days also across a change of daylight-saving
    // time, when a day lasts 23 or 25 hours.
    static QList<std::shared_ptr<KTDateModel>> daysFrom(const QDateTime &now, int count = 7);

    // 0 until counted.
    qint64 lessonCount() const { return m_lessonCount; }
    void setLessonCount(qint64 value) { m_lessonCount = value; }
    // The start of the day, 00:00 local time.
    QDateTime date() const { return m_date; }
    void setDate(const QDateTime &value) { m_date = value; }

private:
    qint64 m_lessonCount = 0;
    QDateTime m_date;
};
