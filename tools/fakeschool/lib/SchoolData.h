#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace fake {

// The school's identifiers on the REST service; the client reads them from its settings.
struct Tenant {
    qint64 organizationId = 0;
    qint64 institutionId = 0;
    qint64 roleId = 0;
    QString organizationCode;
    QString captchaOrganization;
    QString appCode; // the update check's appCode
};

struct Student {
    qint64 id = 0;
    QString account; // "username"; signs in with this or the mobile
    QString password;
    QString mobile;
    QString nickname;
    QString avatar;
    QString email;
    qint64 age = 0;
    QString sex;
    QString address;

    // The user record of the account family (snake_case keys, "id" a JSON number).
    QJsonObject toJson() const;
};

struct Lesson {
    qint64 id = 0;
    QString name;
    QDateTime begin;
    QDateTime end;
    QString status;           // "in_class", "over_class", or anything else for not started
    bool interactive = false;
    QString hls;              // the lesson's own playlist; empty when it has none
    QJsonArray videoList;     // recordings
    QJsonObject extra;        // every other field, keyed as sent (cover, teacher, call numbers…)
    // The HLS server answers the default playlist with 200 only while this is set…
    bool liveStream = false;
    // …and the lesson's own "hls" address (when it points at our HLS server) while this is.
    bool ownStreamLive = false;

    QJsonObject toJson() const;
};

struct Homework {
    qint64 workId = 0;
    qint64 userId = 0;
    qint64 lessonId = 0;
    QJsonObject record; // the whole detail, with "qmsQuestionList" and "userWork"

    // The homework list sends the record without its questions.
    QJsonObject listRecord() const;
};

struct Preview {
    qint64 userId = 0;
    qint64 lessonId = 0;
    QJsonObject record; // one element of the course-preview reply's "records"
};

// Everything the demo school knows. The servers read and change it; tests may too.
class SchoolData {
public:
    Tenant tenant;
    QList<Student> students;
    QList<Lesson> lessons;
    QList<Homework> homeworks;
    QList<Preview> previews;
    QHash<QString, QString> captchas; // mobile -> the last captcha sent to it

    Student *studentById(qint64 id);
    // Matches the account name or the mobile number.
    Student *studentByAccount(const QString &account);
    Lesson *lessonById(qint64 id);
    Homework *homeworkById(qint64 workId);
    // Lessons whose begin time lies in [from, to], earliest first.
    QList<Lesson> lessonsBeginningBetween(const QDateTime &from, const QDateTime &to) const;
};

// Date-times as the service writes them: "yyyy-MM-dd'T'HH:mm:ssZ" with a numeric offset
// such as +0800, in the time zone of `t`.
QString serverDateTime(const QDateTime &t);
// Reads "2024-04-30T16:00:00Z", "…+0800" or "…+08:00"; invalid when it is none of these.
QDateTime parseServerDateTime(const QString &text);

} // namespace fake
