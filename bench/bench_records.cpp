// Mapping a timetable reply of 1,000 lessons into records, against parsing the same bytes.
// Prints the median times and their ratio; never part of the tests.

#include "shell/KTBaseModel.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>
#include <vector>

// Each of the ten properties matches a snake_case key in the video objects that makeReply builds,
// such as coverPath for cover_path and videoUrl for video_url.
class BenchPlayBackModel : public KTBaseModel {
    Q_GADGET
    KT_MODEL(BenchPlayBackModel)
    Q_PROPERTY(QString bitrate MEMBER bitrate)
    Q_PROPERTY(QString coverPath MEMBER coverPath)
    Q_PROPERTY(QString definition MEMBER definition)
    Q_PROPERTY(qint64 duration MEMBER duration)
    Q_PROPERTY(QString fileName MEMBER fileName)
    Q_PROPERTY(QString format MEMBER format)
    Q_PROPERTY(qint64 fps MEMBER fps)
    Q_PROPERTY(qint64 height MEMBER height)
    Q_PROPERTY(qint64 width MEMBER width)
    Q_PROPERTY(QString videoUrl MEMBER videoUrl)
public:
    QString bitrate, coverPath, definition;
    qint64 duration = 0;
    QString fileName, format;
    qint64 fps = 0, height = 0, width = 0;
    QString videoUrl;
};
KT_REGISTER_MODEL(BenchPlayBackModel)

class BenchLessonModel : public KTBaseModel {
    Q_GADGET
    KT_MODEL(BenchLessonModel)
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString cover MEMBER cover)
    Q_PROPERTY(QDateTime beginTime MEMBER beginTime)
    Q_PROPERTY(QDateTime endTime MEMBER endTime)
    Q_PROPERTY(qint64 duration MEMBER duration)
    Q_PROPERTY(qint64 equipmentId MEMBER equipmentId)
    Q_PROPERTY(QString equipmentName MEMBER equipmentName)
    Q_PROPERTY(QString callNumber MEMBER callNumber)
    Q_PROPERTY(QString teacherCallNumber MEMBER teacherCallNumber)
    Q_PROPERTY(QString meetingRoomNumber MEMBER meetingRoomNumber)
    Q_PROPERTY(qint64 teacherId MEMBER teacherId)
    Q_PROPERTY(QString teacherName MEMBER teacherName)
    Q_PROPERTY(QString avatar MEMBER avatar)
    Q_PROPERTY(QString status MEMBER status)
    Q_PROPERTY(bool isInteractive MEMBER isInteractive)
    Q_PROPERTY(QList<BenchPlayBackModel> videoList MEMBER videoList)
    Q_PROPERTY(QList<qint64> spectator_student_id_list MEMBER spectator_student_id_list)
    Q_PROPERTY(QString hls MEMBER hls)
public:
    // id is qint64 even though makeReply sends it as text for even lessons; main checks lesson 0,
    // whose id arrives as the string "100000".
    qint64 id = 0;
    QString name, cover;
    QDateTime beginTime, endTime;
    qint64 duration = 0, equipmentId = 0;
    QString equipmentName, callNumber, teacherCallNumber, meetingRoomNumber;
    qint64 teacherId = 0;
    QString teacherName, avatar, status;
    bool isInteractive = false;
    // videoList holds nested records, two per lesson in makeReply; spectator_student_id_list keeps
    // its snake_case name and receives a mix of numbers and text (7, "12", 19).
    QList<BenchPlayBackModel> videoList;
    QList<qint64> spectator_student_id_list;
    QString hls;
};
KT_REGISTER_MODEL(BenchLessonModel)

static QByteArray makeReply(int lessons)
{
    QJsonArray records;
    // Lesson i begins i hours after this UTC start and ends 2700 seconds (45 minutes) later, so
    // lesson 25 begins one day and one hour after lesson 0.
    const QDateTime start(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < lessons; ++i) {
        QJsonArray videos;
        // Two videos per lesson, whose URLs and file names carry both the lesson and the video
        // index, so no two of these strings repeat.
        for (int v = 0; v < 2; ++v) {
            videos.append(QJsonObject{
                {"bitrate", "1200k"}, {"cover_path", QStringLiteral("https://cdn.example/c/%1-%2.jpg").arg(i).arg(v)},
                {"definition", "540P"}, {"duration", 2700}, {"file_name", QStringLiteral("lesson-%1-%2.mp4").arg(i).arg(v)},
                {"format", "mp4"}, {"fps", 25}, {"height", 540}, {"width", 960},
                {"video_url", QStringLiteral("https://vod.example/v/%1-%2.mp4").arg(i).arg(v)}});
        }
        const QDateTime begin = start.addSecs(qint64(i) * 3600);
        // Values vary by index: even lessons send the id as text and are interactive, every third
        // lesson (0, 3, 6, …) is over_class, and hls is always null.
        records.append(QJsonObject{
            // The server sends ids as numbers in some replies and as text in others.
            {"id", i % 2 ? QJsonValue(100000 + i) : QJsonValue(QString::number(100000 + i))},
            {"name", QStringLiteral("Lesson %1: reading and writing").arg(i)},
            {"cover", QStringLiteral("https://cdn.example/cover/%1.png").arg(i)},
            {"begin_time", begin.toString(Qt::ISODate)},
            {"end_time", begin.addSecs(2700).toString(Qt::ISODate)},
            {"duration", 2700}, {"equipment_id", 17}, {"equipment_name", "Room A"},
            {"call_number", QStringLiteral("9100%1").arg(i)}, {"teacher_call_number", "9200001"},
            {"meeting_room_number", QStringLiteral("9300%1").arg(i)}, {"teacher_id", "42"},
            {"teacher_name", "Ms. Tan"}, {"avatar", "https://cdn.example/t/42.png"},
            {"status", i % 3 == 0 ? "over_class" : "not_started"}, {"is_interactive", i % 2 == 0},
            {"video_list", videos}, {"spectator_student_id_list", QJsonArray{7, "12", 19}},
            {"hls", QJsonValue()}});
    }
    // The records sit two levels down, under data and then records, which is the path main walks
    // before mapping.
    const QJsonObject reply{{"code", 200}, {"msg", "ok"},
                            {"data", QJsonObject{{"records", records}, {"total", lessons}}}};
    // The compact bytes are built once before any timing, and every round parses these same bytes.
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// Takes the samples by value, so sorting leaves the caller's vector as it was; with 31 samples it
// returns index 15, the sixteenth smallest.
static double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int main()
{
    constexpr int kLessons = 1000;
    // An odd round count gives one middle value for median.
    constexpr int kRounds = 31;
    const QByteArray bytes = makeReply(kLessons);

    std::vector<double> parseMs, totalMs;
    // Sums a result of every parse and every mapping and is printed, so the timed work is used.
    qsizetype checksum = 0;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        // Parse alone: the baseline that the mapping is measured against.
        const QJsonDocument plain = QJsonDocument::fromJson(bytes);
        parseMs.push_back(timer.nsecsElapsed() / 1e6);
        checksum += plain.object().size();

        // The second timing repeats the parse, so subtracting the parse median from it leaves the
        // mapping's own cost, as the last lines print.
        timer.restart();
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        const auto lessons = KTJsonModel::listFromJson<BenchLessonModel>(
            doc.object().value(QLatin1String("data")).toObject().value(QLatin1String("records")));
        totalMs.push_back(timer.nsecsElapsed() / 1e6);
        // A wrong mapping stops the run instead of printing times: the check wants 1,000 records,
        // two videos in lesson 999, and id 100000 taken from lesson 0's text id.
        if (lessons.size() != kLessons || lessons.last().videoList.size() != 2 || lessons.first().id != 100000) {
            std::fprintf(stderr, "mapping went wrong\n");
            return 1;
        }
        checksum += lessons.size();
    }

    // The two medians come from separate sorts, so total minus parse is a difference of medians,
    // not a median of the per-round differences.
    const double parse = median(parseMs);
    const double total = median(totalMs);
    std::printf("reply: %d lessons, %lld bytes (checksum %lld)\n", kLessons,
                static_cast<long long>(bytes.size()), static_cast<long long>(checksum));
    std::printf("QJsonDocument parse only:  %.3f ms\n", parse);
    std::printf("parse + map into records:  %.3f ms (mapping %.3f ms)\n", total, total - parse);
    std::printf("ratio (parse + map) / parse: %.2f\n", total / parse);
    return 0;
}

#include "bench_records.moc"
