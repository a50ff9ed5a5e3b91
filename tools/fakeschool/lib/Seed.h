#pragma once

#include "SchoolData.h"

#include <QUrl>

// The seeded school: three students (the first one owns the homework and previews), lessons of today in every state and a few on the days
// around it, homework in every state, course previews, and the media they link to.
// To add seed data, extend the function of its family: seedLessons (SeedLessons.cpp),
// seedHomeworks and seedPreviews (SeedLearn.cpp), seedFiles (SeedMedia.cpp).
namespace fake::seed {

// Ids are above 2^32 so that a client that cuts them to 32 bits is caught.
inline constexpr qint64 kStudentId = 5000000123;
// Sign in with the same password as the first student.
inline constexpr qint64 kClassmateId = 5000000124; // "harbor.classmate"
inline constexpr qint64 kSpectatorId = 12;         // "harbor.spectator", on every spectator list

// Today, relative to the moment of seeding (local time).
inline constexpr qint64 kLessonRunningInteractive = 8000000101; // "in_class", interactive
inline constexpr qint64 kLessonRunningStream = 8000000102;      // "in_class", no own "hls", default playlist live
inline constexpr qint64 kLessonRunningOwnHls = 8000000103;      // "in_class", its own live "hls"
inline constexpr qint64 kLessonStartingSoon = 8000000104;       // begins within 15 minutes, interactive
inline constexpr qint64 kLessonLaterToday = 8000000105;         // later today, over 15 min ahead while the day allows; not interactive
inline constexpr qint64 kLessonFinished = 8000000106;           // "over_class" with two recordings (HLS)
// The days around today.
inline constexpr qint64 kLessonTwoDaysAgo = 8000000110;         // "over_class", no recordings
inline constexpr qint64 kLessonYesterdayMorning = 8000000111;   // "over_class", one recording (mp4)
inline constexpr qint64 kLessonYesterdayAfternoon = 8000000112; // "over_class", no recordings
inline constexpr qint64 kLessonTomorrowMorning = 8000000121;
inline constexpr qint64 kLessonTomorrowAfternoon = 8000000122;
inline constexpr qint64 kLessonInTwoDays = 8000000123;
inline constexpr qint64 kLessonInFourDays = 8000000124;

// Homework, one per state ("finishStatus").
inline constexpr qint64 kWorkNotStarted = 7000000201;   // -1, lesson kLessonRunningInteractive
inline constexpr qint64 kWorkNotCompleted = 7000000202; // 0, lesson kLessonFinished
inline constexpr qint64 kWorkAwaitingCheck = 7000000203; // 1, lesson kLessonYesterdayAfternoon
inline constexpr qint64 kWorkChecked = 7000000204;      // 2, lesson kLessonYesterdayMorning
inline constexpr qint64 kWorkExpired = 7000000205;      // -2, lesson kLessonTwoDaysAgo

// Where the seeds point: seeded files live on the upload server under /files/0/<name>,
// streams and recordings on the HLS server.
struct Links {
    QUrl upload;
    QUrl hls;

    QString file(const QString &name) const;
    QString ownStream(qint64 lessonId) const;
    QString recording(qint64 lessonId, int n) const;
};

struct File {
    QString name;
    QByteArray contentType;
    QByteArray data;
};

Tenant seedTenant();
QList<Student> seedStudents(const Links &links);
QList<Lesson> seedLessons(const QDateTime &now, const Links &links);
QList<Homework> seedHomeworks(const QList<Lesson> &lessons, const Links &links);
QList<Preview> seedPreviews(const QList<Lesson> &lessons, const Links &links);
QList<File> seedFiles();

} // namespace fake::seed
