/*
 * Serializes the demo school's records into the service's JSON shapes, looks them up in the
 * in-memory lists of SchoolData, and writes and reads the service's date-time text. Each lookup
 * scans its list in order and hands back a pointer into that list, so callers change the stored
 * record in place; the pointer lasts only until the list itself changes. Lesson::toJson and the
 * seeded homework and previews take every timestamp from serverDateTime, and parseServerDateTime
 * reads that format back, along with the "Z" and colon forms.
 */
#include "SchoolData.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>

namespace fake {

// Keys follow the service's user record: the account name goes out as "username", and the password
// is never included.
QJsonObject Student::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("username"), account},
        {QStringLiteral("avatar"), avatar},
        {QStringLiteral("nickname"), nickname},
        {QStringLiteral("mobile"), mobile},
        {QStringLiteral("email"), email},
        {QStringLiteral("age"), age},
        {QStringLiteral("sex"), sex},
        {QStringLiteral("address"), address},
    };
}

QJsonObject Lesson::toJson() const
{
    // Because the fixed fields are inserted after copying extra, a same-named key in extra is
    // replaced by the struct's value.
    QJsonObject o = extra;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("begin_time"), serverDateTime(begin));
    o.insert(QStringLiteral("end_time"), serverDateTime(end));
    // Whole minutes, truncated: a 90-second lesson gives 1 and a 45-minute one gives 45.
    o.insert(QStringLiteral("duration"), begin.secsTo(end) / 60); // minutes; the client does not read it
    o.insert(QStringLiteral("status"), status);
    o.insert(QStringLiteral("is_interactive"), interactive);
    o.insert(QStringLiteral("video_list"), videoList);
    if (!hls.isEmpty())
        o.insert(QStringLiteral("hls"), hls);
    return o;
}

QJsonObject Homework::listRecord() const
{
    QJsonObject o = record;
    // This works on a copy, so the stored record keeps its questions for the detail reply.
    o.remove(QStringLiteral("qmsQuestionList"));
    return o;
}

Student *SchoolData::studentById(qint64 id)
{
    for (Student &s : students)
        if (s.id == id)
            return &s;
    return nullptr;
}

Student *SchoolData::studentByAccount(const QString &account)
{
    // Without this check, an empty name would match any student whose mobile is empty.
    if (account.isEmpty())
        return nullptr;
    for (Student &s : students)
        if (s.account == account || s.mobile == account)
            return &s;
    return nullptr;
}

Lesson *SchoolData::lessonById(qint64 id)
{
    for (Lesson &l : lessons)
        if (l.id == id)
            return &l;
    return nullptr;
}

Homework *SchoolData::homeworkById(qint64 workId)
{
    for (Homework &h : homeworks)
        if (h.workId == workId)
            return &h;
    return nullptr;
}

QList<Lesson> SchoolData::lessonsBeginningBetween(const QDateTime &from, const QDateTime &to) const
{
    QList<Lesson> out;
    for (const Lesson &l : lessons)
        if (l.begin >= from && l.begin <= to)
            out.append(l);
    // The sort is stable, so lessons with the same begin keep their list order; both bounds of the
    // range are inclusive.
    std::stable_sort(out.begin(), out.end(), [](const Lesson &a, const Lesson &b) { return a.begin < b.begin; });
    return out;
}

QString serverDateTime(const QDateTime &t)
{
    // For example, an offset of 28800 s yields "+0800" and -19800 s yields "-0530"; any leftover
    // seconds of the offset are dropped.
    const int offset = t.offsetFromUtc();
    const int abs = offset < 0 ? -offset : offset;
    return t.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"))
        + QStringLiteral("%1%2%3")
              .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
              .arg(abs / 3600, 2, 10, QLatin1Char('0'))
              .arg((abs % 3600) / 60, 2, 10, QLatin1Char('0'));
}

QDateTime parseServerDateTime(const QString &text)
{
    // Compiled once. Capture 1 is the stamp, 2 the zone, 3 the sign, and 4 and 5 the hours and
    // minutes; the colon between them is optional.
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})(Z|([+-])(\d{2}):?(\d{2}))$)"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    const QString stamp = m.captured(1);
    const QDate date = QDate::fromString(stamp.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(stamp.mid(11), QStringLiteral("HH:mm:ss"));
    // The pattern checks only digit counts, so a month of 13 or an hour of 25 is caught here and
    // gives an invalid result.
    if (!date.isValid() || !time.isValid())
        return {};
    int offset = 0;
    if (m.captured(2) != QLatin1String("Z")) {
        offset = m.captured(4).toInt() * 3600 + m.captured(5).toInt() * 60;
        if (m.captured(3) == QLatin1String("-"))
            offset = -offset;
    }
    // The result carries a fixed UTC offset, not a named zone; "+08:00" gives an offset of 28800.
    return QDateTime(date, time, QTimeZone(offset));
}

} // namespace fake
