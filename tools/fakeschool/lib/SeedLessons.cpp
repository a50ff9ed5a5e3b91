/*
 * Builds the fixed data a fake school serves: its tenant, three students and thirteen lessons
 * placed around the current time. Links turns file names and lesson ids into URLs on the upload
 * and HLS servers. seedLessons takes a clock reading so that lessons running now, starting soon,
 * later today, finished today and on other days keep those places whenever it is called. Each
 * lesson goes through make, which picks one of three teachers and fills the extra JSON with cover,
 * room numbers and a spectator list. Recordings are JSON objects naming m3u8 or mp4 URLs on the
 * HLS server.
 */
#include "HlsServer.h"
#include "Seed.h"
#include "UploadServer.h"

#include <algorithm>

namespace fake::seed {

QString Links::file(const QString &name) const
{
    // The names passed here (avatar.png, teacher.png, cover.png) are among the files seedFiles
    // produces.
    return UploadServer::fileUrl(upload, 0, name).toString();
}

QString Links::ownStream(qint64 lessonId) const
{
    // Joins the text of the HLS base URL with the server's path for this lesson's own live stream;
    // recording below does the same for recording n.
    return hls.toString() + HlsServer::ownStreamPath(lessonId);
}

QString Links::recording(qint64 lessonId, int n) const
{
    return hls.toString() + HlsServer::recordingPath(lessonId, n);
}

Tenant seedTenant()
{
    Tenant t;
    t.organizationId = 1001;
    t.institutionId = 2001;
    t.roleId = 3;
    t.organizationCode = QStringLiteral("MV42");
    t.captchaOrganization = QStringLiteral("MQR");
    t.appCode = QStringLiteral("harborvale_app_mac");
    return t;
}

QList<Student> seedStudents(const Links &links)
{
    Student s;
    s.id = kStudentId;
    s.account = QStringLiteral("harbor.student");
    s.password = QStringLiteral("Harbor2024");
    s.mobile = QStringLiteral("13800138000");
    s.nickname = QStringLiteral("林小海");
    s.avatar = links.file(QStringLiteral("avatar.png"));
    s.email = QStringLiteral("xiaohai.lin@example.com");
    s.age = 12;
    s.sex = QStringLiteral("男");
    s.address = QStringLiteral("上海市浦东新区示例路 1 号");

    // A classmate to watch a stream with (a second client sees the first in the room), and a
    // student on every lesson's spectator list, who may only watch.
    Student friendOf = s;
    // The classmate and the watcher start as copies of s, so all three share its password, avatar,
    // age, sex and address and differ only in id, account, mobile, nickname and email.
    friendOf.id = kClassmateId;
    friendOf.account = QStringLiteral("harbor.classmate");
    friendOf.mobile = QStringLiteral("13800138001");
    friendOf.nickname = QStringLiteral("Mia Chen");
    friendOf.email = QStringLiteral("mia.chen@example.com");
    Student watcher = s;
    watcher.id = kSpectatorId;
    watcher.account = QStringLiteral("harbor.spectator");
    watcher.mobile = QStringLiteral("13800138002");
    watcher.nickname = QStringLiteral("旁听生");
    watcher.email = QStringLiteral("spectator@example.com");
    return {s, friendOf, watcher};
}

namespace {

// Anything but "in_class" and "over_class" means not started.
const QString kNotStarted = QStringLiteral("wait_class");

struct Teacher {
    qint64 id;
    QString name;
    QString callNumber;
};

// Indexed by make's teacher argument modulo 3, so the lessons below, passing 0, 1 and 2, cycle
// through these three.
const Teacher kTeachers[] = {
    {31, QStringLiteral("王老师"), QStringLiteral("8001000031")},
    {32, QStringLiteral("Ms. Carter"), QStringLiteral("8001000032")},
    {33, QStringLiteral("佐藤先生"), QStringLiteral("8001000033")},
};

Lesson make(qint64 id, const QString &name, const QDateTime &begin, const QDateTime &end, const QString &status,
            bool interactive, int teacher, const Links &links)
{
    // The modulo keeps any non-negative index in range; e.g. 4 would pick the second teacher.
    const Teacher &t = kTeachers[teacher % 3];
    Lesson l;
    l.id = id;
    l.name = name;
    l.begin = begin;
    // An end before the begin is raised to the begin, giving a zero-length lesson rather than one
    // that ends before it starts.
    l.end = std::max(begin, end);
    l.status = status;
    l.interactive = interactive;
    // "90" followed by the id modulo 10^8, zero-padded to eight digits: id 123 gives 9000000123.
    // The same text serves as call number and meeting room number.
    const QString room = QStringLiteral("90%1").arg(id % 100000000, 8, 10, QLatin1Char('0'));
    l.extra = QJsonObject{
        {QStringLiteral("cover"), links.file(QStringLiteral("cover.png"))},
        {QStringLiteral("equipment_id"), 11},
        {QStringLiteral("equipment_name"), QStringLiteral("Classroom A")},
        {QStringLiteral("call_number"), room},
        {QStringLiteral("teacher_call_number"), t.callNumber},
        {QStringLiteral("meeting_room_number"), room},
        {QStringLiteral("teacher_id"), t.id},
        {QStringLiteral("teacher_name"), t.name},
        {QStringLiteral("avatar"), links.file(QStringLiteral("teacher.png"))},
        // Other students who may only watch; ids come as numbers or as texts of digits.
        {QStringLiteral("spectator_student_id_list"), QJsonArray{7, QStringLiteral("12")}},
    };
    return l;
}

// Recording n of a lesson as an HLS playlist of 960x540 video; lesson 42, n 1 gives file_name
// 42_1.m3u8 with video_url on the HLS server.
QJsonObject recording(qint64 lessonId, int n, const Links &links)
{
    return QJsonObject{
        {QStringLiteral("bitrate"), QStringLiteral("1200kbps")},
        {QStringLiteral("cover_path"), links.file(QStringLiteral("cover.png"))},
        {QStringLiteral("definition"), QStringLiteral("540P")},
        {QStringLiteral("duration"), 2700},
        {QStringLiteral("file_name"), QStringLiteral("%1_%2.m3u8").arg(lessonId).arg(n)},
        {QStringLiteral("format"), QStringLiteral("m3u8")},
        {QStringLiteral("fps"), 25},
        {QStringLiteral("height"), 540},
        {QStringLiteral("width"), 960},
        {QStringLiteral("video_url"), links.recording(lessonId, n)},
    };
}

// The same recording as one mp4 file.
QJsonObject mp4Recording(qint64 lessonId, int n, const Links &links)
{
    // Starts from the HLS description and overwrites only file_name, format and video_url, so
    // size, duration, cover and the rest stay as recording sets them.
    QJsonObject o = recording(lessonId, n, links);
    o.insert(QStringLiteral("file_name"), QStringLiteral("%1_%2.mp4").arg(lessonId).arg(n));
    o.insert(QStringLiteral("format"), QStringLiteral("mp4"));
    o.insert(QStringLiteral("video_url"), links.hls.toString() + HlsServer::recordingFilePath(lessonId, n));
    return o;
}

} // namespace

QList<Lesson> seedLessons(const QDateTime &nowIn, const Links &links)
{
    QDateTime now = nowIn;
    // Drops milliseconds so every derived time falls on a whole second, like lastSecond.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    const QDateTime midnight = now.date().startOfDay();
    // 23:59:59 today: one second before the next day starts.
    const QDateTime lastSecond = now.date().addDays(1).startOfDay().addSecs(-1);
    // A moment `secs` from now, kept inside today so that "today's" lessons stay today even
    // when the school starts shortly after midnight or before it.
    auto today = [&](qint64 secs) { return std::clamp(now.addSecs(secs), midnight, lastSecond); };
    // Seconds until 23:59:59, zero at that second; the upcoming lessons below are fitted into it.
    const qint64 leftToday = now.secsTo(lastSecond);
    auto day = [&](int offset, int hour, int minute) {
        // Fixed clock times on other days, independent of now's time of day; day(-1, 9, 0) is
        // yesterday at 09:00.
        return QDateTime(now.date().addDays(offset), QTime(hour, minute));
    };
    const qint64 minute = 60;

    QList<Lesson> out;
    // The running lessons start a little before now, clamped to midnight, and end after now; their
    // ends are not clamped, so late in the day they lie tomorrow, e.g. at 23:50 this one ends at
    // 00:25.
    Lesson interactive = make(kLessonRunningInteractive, QStringLiteral("英语口语 · 互动课"), today(-10 * minute),
                              now.addSecs(35 * minute), QStringLiteral("in_class"), true, 0, links);
    out.append(interactive);

    Lesson stream = make(kLessonRunningStream, QStringLiteral("数学直播课"), today(-20 * minute),
                         now.addSecs(25 * minute), QStringLiteral("in_class"), false, 1, links);
    // make does not set liveStream or the own-stream fields, so each running lesson sets its own
    // after the call.
    stream.liveStream = true;
    out.append(stream);

    Lesson ownHls = make(kLessonRunningOwnHls, QStringLiteral("科学实验 · HLS 直播"), today(-5 * minute),
                         now.addSecs(40 * minute), QStringLiteral("in_class"), false, 2, links);
    // Only this lesson gets an hls URL, pointing at its own stream path on the HLS server.
    ownHls.hls = links.ownStream(kLessonRunningOwnHls);
    ownHls.ownStreamLive = true;
    out.append(ownHls);

    // Within the 900 s that make a lesson enterable before it begins.
    const QDateTime soon = now.addSecs(std::min<qint64>(10 * minute, leftToday / 2));
    out.append(make(kLessonStartingSoon, QStringLiteral("阅读理解 · 即将开始"), soon, soon.addSecs(45 * minute),
                    kNotStarted, true, 0, links));

    // Beyond those 900 s while the day has room for it, so that it is shown as not begun even
    // when the school starts late in the evening: then at the day's last second.
    const qint64 laterBy = std::min<qint64>(3 * 60 * minute, leftToday * 3 / 4);
    const QDateTime later = now.addSecs(laterBy > 15 * minute ? laterBy : leftToday);
    out.append(make(kLessonLaterToday, QStringLiteral("美术欣赏"), later, later.addSecs(45 * minute), kNotStarted,
                    false, 1, links));

    // Both ends are clamped, so early in the day they collapse: at 01:00 the lesson runs from
    // 00:00 to 00:00.
    Lesson finished = make(kLessonFinished, QStringLiteral("语文 · 古诗赏析"), today(-120 * minute),
                           today(-75 * minute), QStringLiteral("over_class"), true, 2, links);
    // Two HLS recordings, n 0 and 1, each with its own playlist URL.
    finished.videoList = {recording(kLessonFinished, 0, links), recording(kLessonFinished, 1, links)};
    out.append(finished);

    out.append(make(kLessonTwoDaysAgo, QStringLiteral("英语语法"), day(-2, 10, 0), day(-2, 10, 45),
                    QStringLiteral("over_class"), true, 0, links));
    Lesson yesterday = make(kLessonYesterdayMorning, QStringLiteral("数学 · 分数"), day(-1, 9, 0), day(-1, 9, 45),
                            QStringLiteral("over_class"), true, 1, links);
    // The only lesson whose recording is an mp4 file.
    yesterday.videoList = {mp4Recording(kLessonYesterdayMorning, 0, links)};
    out.append(yesterday);
    out.append(make(kLessonYesterdayAfternoon, QStringLiteral("物理启蒙"), day(-1, 14, 0), day(-1, 14, 45),
                    QStringLiteral("over_class"), false, 2, links));
    out.append(make(kLessonTomorrowMorning, QStringLiteral("英语口语"), day(1, 10, 0), day(1, 10, 45), kNotStarted,
                    true, 0, links));
    out.append(make(kLessonTomorrowAfternoon, QStringLiteral("数学直播课"), day(1, 15, 30), day(1, 16, 15),
                    kNotStarted, false, 1, links));
    out.append(make(kLessonInTwoDays, QStringLiteral("科学实验"), day(2, 19, 0), day(2, 19, 45), kNotStarted, true,
                    2, links));
    out.append(make(kLessonInFourDays, QStringLiteral("语文 · 作文"), day(4, 9, 30), day(4, 10, 15), kNotStarted,
                    true, 0, links));
    return out;
}

} // namespace fake::seed
