/*
 * Checks how lesson records are read from JSON and how the shared current-lesson record works out
 * attendance. Seeded demo lessons and hand-written JSON are turned into KTLessonModel objects,
 * with their KTPlayBackModel recordings, by KTJsonModel::fromJson or sharedFromJson, and then
 * compared field by field. The hand-written JSON uses single quotes, which parse turns into double
 * quotes. The cases include ids given as text, ids out of range and values of the wrong type.
 * KTCurrentLessonModel::sharedInstance is one object that every test function touches, so each
 * attendance row sets every time point again and preloads stale values before it calls
 * recordLeaving.
 */
#include "HvTest.h"
#include "Seed.h"
#include "timetable/models/KTCurrentLessonModel.h"
#include "timetable/models/KTLessonModel.h"

#include <QJsonDocument>

#include <limits>

// JSON written with single quotes, for readability.
static QJsonObject parse(const char *json)
{
    // Every single quote becomes a double quote, so a test string cannot hold a literal
    // apostrophe. JSON that fails to parse gives a null document, and object() of that is an empty
    // object, which reads like "{}".
    return QJsonDocument::fromJson(QByteArray(json).replace('\'', '"')).object();
}

// The seed builds its file, recording and stream addresses from these two bases. The expectations
// are built with kLinks.file, recording and ownStream, so the same value has to be passed to
// seedLessons.
static const fake::seed::Links kLinks{QUrl(QStringLiteral("http://127.0.0.1:9001")),
                                      QUrl(QStringLiteral("http://127.0.0.1:9002"))};

// Marks a time point the test leaves unset.
static constexpr qint64 kUnset = std::numeric_limits<qint64>::min();

class TestLessonRecords : public QObject {
    Q_OBJECT

    QList<fake::Lesson> m_seed;

    // Searches the list linearly. A missing id ends the whole run through qFatal, so the function
    // never falls off its end without returning a reference.
    const fake::Lesson &seeded(qint64 id) const
    {
        for (const fake::Lesson &l : m_seed)
            if (l.id == id)
                return l;
        qFatal("no seeded lesson %lld", id);
    }

private slots:
    void initTestCase()
    {
        // Seeds at a fixed moment so begin and end times and statuses do not depend on the clock.
        // seeded() needs this list, so nothing else may run before this slot.
        m_seed = fake::seed::seedLessons(QDateTime(QDate(2024, 5, 1), QTime(12, 0)), kLinks);
    }

    void keys_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("key");
        const QString lesson = QStringLiteral("KTLessonModel");
        const QString playBack = QStringLiteral("KTPlayBackModel");
        QTest::newRow("id") << lesson << "id" << "id";
        QTest::newRow("beginTime") << lesson << "beginTime" << "begin_time";
        QTest::newRow("endTime") << lesson << "endTime" << "end_time";
        QTest::newRow("equipmentId") << lesson << "equipmentId" << "equipment_id";
        QTest::newRow("teacherCallNumber") << lesson << "teacherCallNumber" << "teacher_call_number";
        QTest::newRow("meetingRoomNumber") << lesson << "meetingRoomNumber" << "meeting_room_number";
        QTest::newRow("isInteractive") << lesson << "isInteractive" << "is_interactive";
        QTest::newRow("videoList") << lesson << "videoList" << "video_list";
        QTest::newRow("spectator list") << lesson << "spectator_student_id_list" << "spectator_student_id_list";
        QTest::newRow("hls") << lesson << "hls" << "hls";
        QTest::newRow("videoUrl") << playBack << "videoUrl" << "video_url";
        QTest::newRow("coverPath") << playBack << "coverPath" << "cover_path";
        QTest::newRow("fileName") << playBack << "fileName" << "file_name";
    }
    // Looks up the registered class by name, then asks which JSON key feeds the given Qt property.
    // Most keys are the snake_case form of the property; spectator_student_id_list and hls map to
    // themselves.
    void keys()
    {
        QFETCH(QString, className);
        QFETCH(QString, property);
        QFETCH(QString, key);
        const QMetaObject *mo = KTJsonModel::metaObjectForClassName(className);
        QVERIFY(mo);
        QCOMPARE(KTJsonModel::jsonKey(mo, property.toLatin1().constData()), key);
    }

    void seededLessonsMap()
    {
        const fake::Lesson &source = seeded(fake::seed::kLessonFinished);
        // sharedFromJson returns a pointer, which can be null, hence the QVERIFY. fromJson, used
        // below, returns a value.
        const auto lesson = KTJsonModel::sharedFromJson<KTLessonModel>(source.toJson());
        QVERIFY(lesson);
        QCOMPARE(lesson->id(), fake::seed::kLessonFinished); // above 2^32
        QCOMPARE(lesson->name(), source.name);
        QCOMPARE(lesson->beginTime().toMSecsSinceEpoch(), source.begin.toMSecsSinceEpoch());
        QCOMPARE(lesson->endTime().toMSecsSinceEpoch(), source.end.toMSecsSinceEpoch());
        QCOMPARE(lesson->status(), QStringLiteral("over_class"));
        QVERIFY(lesson->isInteractive());
        QCOMPARE(lesson->cover(), kLinks.file(QStringLiteral("cover.png")));
        QCOMPARE(lesson->teacherName(), source.extra.value(QStringLiteral("teacher_name")).toString());
        QCOMPARE(lesson->teacherId(), 33);
        QCOMPARE(lesson->equipmentId(), 11);
        QCOMPARE(lesson->equipmentName(), QStringLiteral("Classroom A"));
        QCOMPARE(lesson->meetingRoomNumber(), source.extra.value(QStringLiteral("meeting_room_number")).toString());
        // The call number is the meeting room number itself, not a field of its own.
        QCOMPARE(lesson->callNumber(), lesson->meetingRoomNumber());
        QCOMPARE(lesson->teacherCallNumber(), QStringLiteral("8001000033"));
        QCOMPARE(lesson->avatar(), kLinks.file(QStringLiteral("teacher.png")));
        QCOMPARE(lesson->spectator_student_id_list(), (QList<qint64>{7, 12}));
        QVERIFY(lesson->hls().isEmpty());
        // Even a full seeded record yields no homework and no preview. attachmentsNeverFromJson
        // covers those keys.
        QVERIFY(!lesson->homeworkModel());
        QVERIFY(!lesson->previewModel());

        QCOMPARE(lesson->videoList().size(), 2);
        // Of the two seeded recordings, the last one has index 1 in kLinks.recording and in its
        // file name.
        const auto last = lesson->videoList().last();
        QVERIFY(last);
        QCOMPARE(last->videoUrl(), kLinks.recording(fake::seed::kLessonFinished, 1));
        QCOMPARE(last->bitrate(), QStringLiteral("1200kbps"));
        QCOMPARE(last->coverPath(), kLinks.file(QStringLiteral("cover.png")));
        QCOMPARE(last->definition(), QStringLiteral("540P"));
        QCOMPARE(last->duration(), 2700);
        QCOMPARE(last->fileName(), QStringLiteral("%1_1.m3u8").arg(fake::seed::kLessonFinished));
        QCOMPARE(last->format(), QStringLiteral("m3u8"));
        QCOMPARE(last->fps(), 25);
        QCOMPARE(last->width(), 960);
        QCOMPARE(last->height(), 540);

        // A running lesson with its own stream: hls comes from the seed, and the lesson is neither
        // interactive nor has recordings.
        const auto ownHls = KTJsonModel::sharedFromJson<KTLessonModel>(seeded(fake::seed::kLessonRunningOwnHls).toJson());
        QCOMPARE(ownHls->hls(), kLinks.ownStream(fake::seed::kLessonRunningOwnHls));
        QCOMPARE(ownHls->status(), QStringLiteral("in_class"));
        QVERIFY(!ownHls->isInteractive());
        QVERIFY(ownHls->videoList().isEmpty());
    }

    void idsAsNumbersAndTexts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<qint64>("teacherId");
        QTest::newRow("numbers") << QByteArray("{'id': 8000000101, 'teacher_id': 31}") << qint64(8000000101) << qint64(31);
        QTest::newRow("texts") << QByteArray("{'id': '8000000101', 'teacher_id': '31'}") << qint64(8000000101) << qint64(31);
        // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so digit text must be
        // read as an integer. A teacher_id that is absent reads as 0.
        QTest::newRow("beyond double precision")
            << QByteArray("{'id': '9007199254740993'}") << qint64(9007199254740993LL) << qint64(0);
        // Unparsable text and empty text both give 0, not an error.
        QTest::newRow("not a number") << QByteArray("{'id': 'abc', 'teacher_id': ''}") << qint64(0) << qint64(0);
        QTest::newRow("texts with a zero fraction")
            << QByteArray("{'id': '8000000101.0', 'teacher_id': ' 31 '}") << qint64(8000000101) << qint64(31);
        // Objects and arrays give 0. The reader does not look inside them for an id.
        QTest::newRow("wrong types") << QByteArray("{'id': {'id': 1}, 'teacher_id': [31]}") << qint64(0) << qint64(0);
        // Values out of the qint64 range are clamped: 1e30 gives the maximum, and the negative
        // twenty-digit text gives the minimum.
        QTest::newRow("beyond the range")
            << QByteArray("{'id': 1e30, 'teacher_id': '-99999999999999999999'}") << std::numeric_limits<qint64>::max()
            << std::numeric_limits<qint64>::min();
    }
    void idsAsNumbersAndTexts()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, id);
        QFETCH(qint64, teacherId);
        const auto lesson = KTJsonModel::fromJson<KTLessonModel>(parse(json.constData()));
        QCOMPARE(lesson.id(), id);
        QCOMPARE(lesson.teacherId(), teacherId);
    }

    // Whether the signed-in user may only watch is read from this list.
    void spectatorIds_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QList<qint64>>("ids");
        // Each element is read on its own, as a number or as digit text. Large ids keep their
        // exact value.
        QTest::newRow("numbers") << QByteArray("{'spectator_student_id_list': [7, 12]}") << QList<qint64>{7, 12};
        QTest::newRow("texts of digits") << QByteArray("{'spectator_student_id_list': ['7', '12']}") << QList<qint64>{7, 12};
        QTest::newRow("mixed, big")
            << QByteArray("{'spectator_student_id_list': [5000000123, '5000000124']}") << QList<qint64>{5000000123, 5000000124};
        // Unreadable elements are dropped one by one, and the rest of the list is still kept.
        QTest::newRow("unreadable elements left out")
            << QByteArray("{'spectator_student_id_list': [7, 'x', null, {}, [], '12']}") << QList<qint64>{7, 12};
        QTest::newRow("empty") << QByteArray("{'spectator_student_id_list': []}") << QList<qint64>{};
        QTest::newRow("absent") << QByteArray("{}") << QList<qint64>{};
        QTest::newRow("null") << QByteArray("{'spectator_student_id_list': null}") << QList<qint64>{};
        // A value that is not an array, even text listing ids, gives an empty list. So does the
        // camel-case key.
        QTest::newRow("one text is no list") << QByteArray("{'spectator_student_id_list': '7,12'}") << QList<qint64>{};
        QTest::newRow("camel-case key not read") << QByteArray("{'spectatorStudentIdList': [7]}") << QList<qint64>{};
    }
    void spectatorIds()
    {
        QFETCH(QByteArray, json);
        QFETCH(QList<qint64>, ids);
        QCOMPARE(KTJsonModel::fromJson<KTLessonModel>(parse(json.constData())).spectator_student_id_list(), ids);
    }

    void missingAndNullFields()
    {
        // An absent key and an explicit null both end at the defaults: id 0, null strings, invalid
        // times, false and no recordings.
        for (const char *json : {"{}", "{'id': null, 'name': null, 'begin_time': null, 'status': null, "
                                       "'is_interactive': null, 'video_list': null, 'hls': null}"}) {
            const auto lesson = KTJsonModel::fromJson<KTLessonModel>(parse(json));
            QCOMPARE(lesson.id(), 0);
            QVERIFY(lesson.name().isNull());
            QVERIFY(!lesson.beginTime().isValid());
            QVERIFY(!lesson.endTime().isValid());
            QVERIFY(lesson.status().isNull()); // not started
            QVERIFY(!lesson.isInteractive());
            QVERIFY(lesson.videoList().isEmpty());
            QVERIFY(lesson.hls().isNull());
        }
        // Keys spelled like the fields are not the lesson's keys.
        const auto camel = KTJsonModel::fromJson<KTLessonModel>(
            parse("{'beginTime': '2024-05-01T09:00:00+0800', 'isInteractive': true, 'videoList': [{}]}"));
        QVERIFY(!camel.beginTime().isValid());
        QVERIFY(!camel.isInteractive());
        QVERIFY(camel.videoList().isEmpty());
    }

    void recordingsOfOddShapes()
    {
        const auto lesson = KTJsonModel::fromJson<KTLessonModel>(
            parse("{'video_list': [{'video_url': '/tmp/a.mp4', 'fps': '30'}, 5, 'x', null, {}]}"));
        QCOMPARE(lesson.videoList().size(), 2);
        QCOMPARE(lesson.videoList().first()->videoUrl(), QStringLiteral("/tmp/a.mp4"));
        QCOMPARE(lesson.videoList().first()->fps(), 30);
        QVERIFY(lesson.videoList().last()->videoUrl().isNull());
        // A single object in place of an array yields no recordings at all.
        QVERIFY(KTJsonModel::fromJson<KTLessonModel>(parse("{'video_list': {'video_url': 'x'}}")).videoList().isEmpty());
    }

    // The attached records come from the timetable only, whatever the lesson's JSON holds.
    void attachmentsNeverFromJson()
    {
        // Both spellings of each attachment key are present, to show that neither spelling is
        // read.
        const QJsonObject json = parse("{'id': 1, 'homework_model': {'id': 2}, 'homeworkModel': {'id': 2}, "
                                       "'preview_model': {'lessonId': 1}, 'previewModel': {'lessonId': 1}}");
        const auto lesson = KTJsonModel::fromJson<KTLessonModel>(json);
        QVERIFY(!lesson.homeworkModel());
        QVERIFY(!lesson.previewModel());
        // modelWithDict builds the record by class name, a second way in. It must still give a
        // KTLessonModel without attachments.
        auto byName = KTBaseModel::modelWithDict(json, QStringLiteral("KTLessonModel"));
        auto *named = dynamic_cast<KTLessonModel *>(byName.get());
        QVERIFY(named);
        QVERIFY(!named->homeworkModel());
        QVERIFY(!named->previewModel());
    }

    void sharedCurrentLesson()
    {
        KTCurrentLessonModel &a = KTCurrentLessonModel::sharedInstance();
        // Every call gives the same object, so state set in one test function is seen by later
        // ones.
        QCOMPARE(&KTCurrentLessonModel::sharedInstance(), &a);
        // Never a JSON record: the shared one has no fields the mapper could fill.
        a.setLessonId(0);
        // The lesson id is zeroed first, so a write of 9 from either key spelling would show.
        // duration and is_leave are tried as well.
        a.fillFromJson(parse("{'lesson_id': 9, 'lessonId': 9, 'duration': 5, 'is_leave': true}"));
        QCOMPARE(a.lessonId(), 0);
        QCOMPARE(a.duration(), 0);
    }

    // Offsets in milliseconds from the lesson's begin; kUnset leaves the time point unset.
    void attendance_data()
    {
        QTest::addColumn<qint64>("intoMs");
        QTest::addColumn<qint64>("endMs");
        QTest::addColumn<qint64>("nowMs");
        QTest::addColumn<bool>("due");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<bool>("isLeave");
        const qint64 s = 1000;
        // A 45-minute lesson, 2,700,000 ms. The expected duration is in whole seconds of the
        // overlap between [entry, leaving] and [begin, end]. For example, an entry at 600 s, an
        // end at 2700 s and a leaving at 3000 s give 2700 − 600 = 2100. isLeave is true when the
        // leaving is at or before the end. A report is due only when the leaving falls after the
        // begin.
        const qint64 lesson = 45 * 60 * s;
        QTest::newRow("entered 10 min late, stayed past the end")
            << 600 * s << lesson << lesson + 300 * s << true << qint64(2100) << false;
        QTest::newRow("entered early, left during") << -300 * s << lesson << 1200 * s << true << qint64(1200) << true;
        QTest::newRow("entered early, left after the end")
            << -300 * s << lesson << lesson + 1 << true << qint64(2700) << false;
        QTest::newRow("entered late, left during") << 600 * s << lesson << 1800 * s << true << qint64(1200) << true;
        QTest::newRow("entered at the begin") << 0 * s << lesson << 60 * s << true << qint64(60) << true;
        QTest::newRow("left exactly at the end") << 0 * s << lesson << lesson << true << qint64(2700) << true;
        // A leaving exactly at the begin is not after it, so no report is due.
        QTest::newRow("left at the begin") << -60 * s << lesson << 0 * s << false << qint64(0) << false;
        QTest::newRow("left before the begin") << -600 * s << lesson << -60 * s << false << qint64(0) << false;
        // The overlap is 100.9 s − 0.4 s = 100.5 s, and the fraction is dropped, giving 100.
        QTest::newRow("part seconds truncated") << qint64(400) << lesson << qint64(100900) << true << qint64(100) << true;
        // The leaving is 999 ms after the begin: a report is due, but the duration truncates to 0.
        QTest::newRow("under a second") << -5 * s << lesson << qint64(999) << true << qint64(0) << true;
        // The end at 2700 s minus the entry at 1.5 s is 2698.5 s, truncated to 2698.
        QTest::newRow("part second past the end") << qint64(1500) << lesson << lesson + 1 << true << qint64(2698) << false;
        // With the entry after the end there is no overlap, so the duration is 0. The leaving is
        // past the end, so isLeave is false.
        QTest::newRow("entered after the end") << lesson + 60 * s << lesson << lesson + 120 * s << true << qint64(0)
                                               << false;
        // With no entry time, counting starts at the begin: 900 s.
        QTest::newRow("no entry time") << kUnset << lesson << 900 * s << true << qint64(900) << true;
        // With no end time, the duration is leaving minus entry, 2760 − 60 = 2700. With no end to
        // pass, isLeave stays true.
        QTest::newRow("no end time") << 60 * s << kUnset << lesson + 60 * s << true << qint64(2700) << true;
    }
    void attendance()
    {
        QFETCH(qint64, intoMs);
        QFETCH(qint64, endMs);
        QFETCH(qint64, nowMs);
        QFETCH(bool, due);
        QFETCH(qint64, duration);
        QFETCH(bool, isLeave);
        // A lesson in a zone east of UTC, left at a moment written in UTC: only instants count.
        const QDateTime begin(QDate(2024, 5, 1), QTime(9, 0), Qt::OffsetFromUTC, 8 * 3600);
        KTCurrentLessonModel &current = KTCurrentLessonModel::sharedInstance();
        // All three time points are set in every row, because the instance is shared and keeps the
        // previous row's values.
        current.setBeginTime(begin);
        current.setEndTime(endMs == kUnset ? QDateTime() : begin.addMSecs(endMs));
        current.setIntoClassTime(intoMs == kUnset ? QDateTime() : begin.addMSecs(intoMs).toUTC());
        // What an earlier class left behind.
        current.setDuration(77);
        // The flag is preloaded with the opposite of the expected value, so a flag left unwritten
        // fails the comparison.
        current.setIsLeave(!isLeave);

        // The return value says whether a report is due. When none is due, duration and isLeave
        // must keep their preloaded values.
        QCOMPARE(current.recordLeaving(begin.addMSecs(nowMs).toUTC()), due);
        QCOMPARE(current.duration(), due ? duration : qint64(77));
        QCOMPARE(current.isLeave(), due ? isLeave : !isLeave);
    }

    void noReportWithoutABegin()
    {
        // A fresh local instance, not the shared one, so no begin time has been set.
        KTCurrentLessonModel current;
        current.setDuration(5);
        // With no begin time nothing is due, and the duration stays at 5.
        QVERIFY(!current.recordLeaving(QDateTime::currentDateTime()));
        QCOMPARE(current.duration(), 5);
        current.setBeginTime(QDateTime::currentDateTime().addSecs(-10));
        // With a begin time but an invalid leaving time, nothing is due either.
        QVERIFY(!current.recordLeaving(QDateTime()));
    }
};

HV_TEST_MAIN(TestLessonRecords)
#include "tst_lessonrecords.moc"
