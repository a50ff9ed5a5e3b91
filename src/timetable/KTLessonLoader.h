#pragma once

#include "timetable/models/KTLessonModel.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

using KTLessonList = QList<std::shared_ptr<KTLessonModel>>;

// The number of lessons of one day of the seven-day strip.
struct KTDayCount {
    QDateTime date; // the day's local midnight
    qint64 lessonCount = 0;
};

// The timetable's data side: the lessons of a chosen day with the course previews and the
// homework of the signed-in student attached to them, and the lesson counts of today and the
// six days after it. Requests go through the default REST client with `context` (the screen)
// as their context object, so nothing is delivered after the screen is gone.
//
// Only the latest load counts: asking for a day makes every reply of an earlier load, lessons
// and attachments alike, arrive to nothing. A reply for a day the student has left behind
// therefore never fills the list.
class KTLessonLoader : public QObject {
    Q_OBJECT
public:
    static constexpr int kStripDays = 7;
    static constexpr int kPageSize = 1000;

    // Lives as a child of `context` and sends its requests with it.
    explicit KTLessonLoader(QObject *context);

    // The bounds of the day that contains `date` (local calendar): its local midnight and
    // 23:59:59, both as "yyyy-MM-dd'T'HH:mm:ss'Z'" in UTC.
    struct DayBounds {
        QDateTime begin;
        QString beginText;
        QString endText;
    };
    static DayBounds dayBounds(const QDateTime &date);
    static DayBounds dayBounds(const QDate &day);
    // "/lesson/api/v1/lessons/app/student/{student_id}" for the signed-in user.
    static QString lessonsPath();
    // The lesson query's parameters for one day.
    static QVariantMap lessonQuery(const DayBounds &bounds);
    // An id sent as a number or as a text of one (KTJsonValue::readInteger); false when it is
    // neither.
    static bool readId(const QJsonValue &value, qint64 *id);

    // Loads the lessons of the day that contains `date`; supersedes any load still running.
    void requestLessons(const QDateTime &date);
    // The day of the latest load (its local midnight); invalid before the first.
    QDateTime requestedDay() const { return m_requestedDay; }
    // True from a load's start until its cards are ready or it failed.
    bool isLoading() const { return m_loading; }

    // Asks for the lesson counts of the day of `now` and the six calendar days after it. Days
    // are counted on the calendar, not as 86400 s, so that a change of daylight-saving time
    // neither skips a day nor asks for one twice.
    void requestDayCounts(const QDateTime &now);

signals:
    // The lesson reply of the latest load: the day's lessons, in the order of the reply and
    // still without attachments. The caller's lesson list becomes this list.
    void lessonsReceived(const KTLessonList &lessons);
    // The cards are to be built from the list last received: once at once for an empty day,
    // else after each attachment reply that succeeded, or once when both attachment requests
    // failed (the lessons then show without homework and previews).
    void lessonsReady(const KTLessonList &lessons);
    // The lesson query of the latest load failed; the list stays as it was. `message` is the
    // server's text, null when it gave none.
    void loadFailed(int status, const QString &message, int errorCode);
    // Seven counts, earliest day first, once every count query of a batch has answered.
    void dayCountsLoaded(const QList<KTDayCount> &counts);

private:
    struct Load;
    void requestAttachments(const std::shared_ptr<Load> &load);
    void attachmentFinished(const std::shared_ptr<Load> &load, bool succeeded);
    bool isCurrent(const std::shared_ptr<Load> &load) const;

    QPointer<QObject> m_context;
    quint64 m_generation = 0;
    QDateTime m_requestedDay;
    bool m_loading = false;
    quint64 m_countBatches = 0;
    quint64 m_appliedCountBatch = 0;
};
