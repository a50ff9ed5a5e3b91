#pragma once

#include "shell/KTBaseModel.h"

#include <QDateTime>

// The lesson being attended in the live classroom: one shared record for the whole run, never
// read from or written to JSON (its fields are no properties, so no mapping can fill them).
// The timetable fills the lesson's side just before it opens the class; the classroom completes
// `duration` and `isLeave` with recordLeaving() when the student leaves. Used on the main
// thread only.
class KTCurrentLessonModel : public KTBaseModel {
    Q_GADGET
    KT_MODEL(KTCurrentLessonModel)

public:
    static KTCurrentLessonModel &sharedInstance();

    // The attendance rule, applied at the moment `now` the student leaves. Nothing is due while
    // the lesson has not begun (`beginTime` missing, or not earlier than `now`): the answer is
    // false and `duration` and `isLeave` stay as they were. Otherwise the count starts at the
    // later of `intoClassTime` and `beginTime`. When `now` is past `endTime`, `duration` runs to
    // `endTime` and `isLeave` is false; otherwise (leaving at `endTime` itself, or with no
    // `endTime`) it runs to `now` and `isLeave` is true. The duration is in whole seconds,
    // truncated towards zero, and never below 0: a student who came in after the scheduled end
    // attended none of it. The answer is true: the attendance report is due.
    bool recordLeaving(const QDateTime &now);

    // The signed-in user's id when the class was opened.
    qint64 sdudentId() const { return m_sdudentId; }
    void setSdudentId(qint64 value) { m_sdudentId = value; }
    qint64 lessonId() const { return m_lessonId; }
    void setLessonId(qint64 value) { m_lessonId = value; }
    QDateTime beginTime() const { return m_beginTime; }
    void setBeginTime(const QDateTime &value) { m_beginTime = value; }
    QDateTime endTime() const { return m_endTime; }
    void setEndTime(const QDateTime &value) { m_endTime = value; }
    // When the student opened the live class.
    QDateTime intoClassTime() const { return m_intoClassTime; }
    void setIntoClassTime(const QDateTime &value) { m_intoClassTime = value; }
    // Attended time in whole seconds, set when the student leaves.
    qint64 duration() const { return m_duration; }
    void setDuration(qint64 value) { m_duration = value; }
    // True when the student left before the lesson's end, set when the student leaves.
    bool isLeave() const { return m_isLeave; }
    void setIsLeave(bool value) { m_isLeave = value; }

private:
    qint64 m_sdudentId = 0;
    qint64 m_lessonId = 0;
    QDateTime m_beginTime;
    QDateTime m_endTime;
    QDateTime m_intoClassTime;
    qint64 m_duration = 0;
    bool m_isLeave = false;
};
