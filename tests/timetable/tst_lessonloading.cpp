/*
 * Checks KTLessonLoader against the fake REST server of SchoolFixture, reseeded at kNow before
 * every test. requestLessons sends one lesson query bounded by the local day's UTC window and
 * emits lessonsReceived. It then asks for previews and then homework, and emits lessonsReady once
 * at the start and again after the attachments. An empty day, or a failed attachment request,
 * gives only the single lessonsReady, with no attachment requests or no loadFailed. Replies for a
 * day that is no longer the requested one are dropped. requestDayCounts sends seven such queries
 * and emits dayCountsLoaded only when all of them succeed.
 */
#include "SchoolFixture.h"
#include "Seed.h"
#include "timetable/KTLessonLoader.h"

#include <QJsonArray>
#include <QSignalSpy>

using namespace fake::seed;

namespace {

// Ids in list order, so tests can compare order as well as content.
QList<qint64> idsOf(const KTLessonList &lessons)
{
    QList<qint64> ids;
    for (const auto &l : lessons)
        ids << l->id();
    return ids;
}

// First lesson with the id, or null when the list has none.
std::shared_ptr<KTLessonModel> lessonIn(const KTLessonList &lessons, qint64 id)
{
    for (const auto &l : lessons)
        if (l->id() == id)
            return l;
    return nullptr;
}

// The moment the school is seeded at and the loads ask from, whatever the day the tests run.
const QDateTime kNow(QDate(2024, 5, 1), QTime(10, 0));

// Noon keeps the chosen local day clear of the midnight edges, whatever the zone conversions do.
QDateTime today()
{
    return QDateTime(kNow.date(), QTime(12, 0));
}

QDateTime inDays(int days)
{
    return QDateTime(kNow.date().addDays(days), QTime(12, 0));
}

// Picks out the lesson query for one day by its begin_time, which equals the UTC text of that
// day's local midnight. Response hooks use it to single out one day's query among several.
bool asksFor(const fake::HttpRequest &req, const QDateTime &day)
{
    return req.path.startsWith(QLatin1String("/lesson/"))
        && req.queryValue(QStringLiteral("begin_time")) == KTLessonLoader::dayBounds(day).beginText;
}

} // namespace

// Loading the lessons of a day from the demo school, with their attachments, and the counts of
// the seven-day strip. The program runs eight hours east of UTC.
class TestLessonLoading : public QObject {
    Q_OBJECT
    SchoolFixture m_fixture;
    // Parented to m_screen, so deleting m_screen in cleanup deletes the loader too.
    KTLessonLoader *m_loader = nullptr;
    QObject *m_screen = nullptr;
    // Spies on lessonsReceived, lessonsReady and loadFailed; cleanup resets them before the loader
    // is deleted.
    std::unique_ptr<QSignalSpy> m_received, m_ready, m_failed;

    fake::RestServer &rest() { return m_fixture.rest(); }

    // The last list the cards were built from.
    KTLessonList lastReady() const { return m_ready->last().at(0).value<KTLessonList>(); }

private slots:
    void initTestCase()
    {
        // Every expected UTC text depends on a +8 h offset: local midnight falls at 16:00 UTC of
        // the previous day.
        QVERIFY(kEastOfUtcZone);
        QCOMPARE(QDateTime(QDate(2024, 5, 1), QTime(0, 0)).offsetFromUtc(), 8 * 3600);
        QVERIFY(m_fixture.start());
    }

    void init()
    {
        // Reseeding undoes any edits a test made to the school data. Clearing the hook and the
        // request log makes sent() and requests() see only this test's traffic.
        m_fixture.school->reseed(kNow);
        rest().setResponseHook({});
        rest().clearRequests();
        m_screen = new QObject;
        m_loader = new KTLessonLoader(m_screen);
        m_received = std::make_unique<QSignalSpy>(m_loader, &KTLessonLoader::lessonsReceived);
        m_ready = std::make_unique<QSignalSpy>(m_loader, &KTLessonLoader::lessonsReady);
        m_failed = std::make_unique<QSignalSpy>(m_loader, &KTLessonLoader::loadFailed);
    }

    void cleanup()
    {
        m_received.reset();
        m_ready.reset();
        m_failed.reset();
        delete m_screen;
        rest().setResponseHook({});
        // Lets go of any request a test left held, so no reply is still pending when the next test
        // starts.
        rest().releaseHeld();
    }

    void dayBounds_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        // Local noon, midnight and the last second of a day all map to the same window, 16:00:00Z
        // of the day before through 15:59:59Z.
        QTest::newRow("noon") << QDateTime(QDate(2024, 5, 1), QTime(12, 0)) << "2024-04-30T16:00:00Z"
                              << "2024-05-01T15:59:59Z";
        QTest::newRow("midnight") << QDateTime(QDate(2024, 5, 1), QTime(0, 0)) << "2024-04-30T16:00:00Z"
                                  << "2024-05-01T15:59:59Z";
        QTest::newRow("last second") << QDateTime(QDate(2024, 5, 1), QTime(23, 59, 59)) << "2024-04-30T16:00:00Z"
                                     << "2024-05-01T15:59:59Z";
        // A moment given in UTC belongs to the local day it falls on.
        QTest::newRow("utc evening is the next local day")
            << QDateTime(QDate(2024, 4, 30), QTime(20, 0), QTimeZone::utc()) << "2024-04-30T16:00:00Z"
            << "2024-05-01T15:59:59Z";
        // At 07:59 local the UTC clock still shows the previous day and year, yet the window is
        // that of the local day, which begins in the previous year.
        QTest::newRow("new year") << QDateTime(QDate(2025, 1, 1), QTime(7, 59)) << "2024-12-31T16:00:00Z"
                                  << "2025-01-01T15:59:59Z";
    }
    void dayBounds()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, begin);
        QFETCH(QString, end);
        const KTLessonLoader::DayBounds bounds = KTLessonLoader::dayBounds(date);
        QCOMPARE(bounds.beginText, begin);
        QCOMPARE(bounds.endText, end);
        // The window's begin is local midnight, whatever the time of day or zone of the input.
        QCOMPARE(bounds.begin.time(), QTime(0, 0));
    }

    void loadsTheDayAndAttachesPreviewsAndHomework()
    {
        m_loader->requestLessons(today());
        // isLoading turns true at once on request and false only after the second lessonsReady.
        QVERIFY(m_loader->isLoading());
        QTRY_COMPARE(m_ready->size(), 2);
        QVERIFY(!m_loader->isLoading());

        // The query, in UTC texts.
        const QList<fake::HttpRequest> queries = m_fixture.sent(kLessonsPath);
        QCOMPARE(queries.size(), 1);
        const fake::HttpRequest &q = queries.first();
        QCOMPARE(q.path, QStringLiteral("/lesson/api/v1/lessons/app/student/%1").arg(kStudentId));
        QCOMPARE(q.queryValue("begin_time"), KTLessonLoader::dayBounds(today()).beginText);
        QCOMPARE(q.queryValue("end_time"), KTLessonLoader::dayBounds(today()).endText);
        // 00:00 local is 16:00 UTC of the day before, hence this suffix.
        QVERIFY(q.queryValue("begin_time").endsWith(QLatin1String("T16:00:00Z")));
        QCOMPARE(q.queryValue("size"), QStringLiteral("1000"));
        QCOMPARE(q.queryValue("organization_id"), QStringLiteral("1001"));
        QCOMPARE(q.queryValue("institution_id"), QStringLiteral("2001"));

        // The lessons in the order of the reply.
        QCOMPARE(m_received->size(), 1);
        const KTLessonList lessons = m_received->first().at(0).value<KTLessonList>();
        // Expected ids come from the seeded data: lessons beginning within the local day, in the
        // order the server replies with them.
        QList<qint64> expected;
        for (const fake::Lesson &l : m_fixture.school->data().lessonsBeginningBetween(
                 today().date().startOfDay(), QDateTime(today().date(), QTime(23, 59, 59))))
            expected << l.id;
        QCOMPARE(idsOf(lessons), expected);
        QCOMPARE(lessons.size(), 6);

        // Both attachment requests, previews first, ids as decimal texts in list order.
        QJsonArray idTexts;
        for (qint64 id : expected)
            idTexts.append(QString::number(id));
        const QList<fake::HttpRequest> all = rest().requests();
        // Keeps the last index of each attachment request; homework coming after previews checks
        // the order of sending.
        int previewAt = -1, homeworkAt = -1;
        for (int i = 0; i < all.size(); ++i) {
            if (all.at(i).path.endsWith(QLatin1String("getPreviewResourcesByUserIdV2")))
                previewAt = i;
            if (all.at(i).path.endsWith(QLatin1String("work/clientList2")))
                homeworkAt = i;
        }
        QVERIFY(previewAt >= 0 && homeworkAt > previewAt);
        QCOMPARE(SchoolFixture::body(all.at(previewAt)),
                 (QJsonObject{{"userId", QString::number(kStudentId)}, {"lessonIds", idTexts}}));
        QCOMPARE(SchoolFixture::body(all.at(homeworkAt)),
                 (QJsonObject{{"userId", QString::number(kStudentId)},
                              {"organizationId", "1001"},
                              {"meetingIds", idTexts},
                              {"institution_id", "2001"}}));

        // Attached to the very lessons received.
        const KTLessonList ready = lastReady();
        // Comparing lists of shared pointers compares the objects themselves, so the attachments
        // were set in place on the lessons already received.
        QCOMPARE(ready, lessons);
        QCOMPARE(lessonIn(ready, kLessonRunningInteractive)->homeworkModel()->workId(), kWorkNotStarted);
        QCOMPARE(lessonIn(ready, kLessonFinished)->homeworkModel()->workId(), kWorkNotCompleted);
        // The seed gives the stream lesson no homework and the later lesson no preview, so those
        // stay null.
        QVERIFY(!lessonIn(ready, kLessonRunningStream)->homeworkModel());
        QCOMPARE(lessonIn(ready, kLessonRunningInteractive)->previewModel()->lessonId(), kLessonRunningInteractive);
        QCOMPARE(lessonIn(ready, kLessonStartingSoon)->previewModel()->previewList().size(), 9);
        QVERIFY(lessonIn(ready, kLessonFinished)->previewModel());
        QVERIFY(!lessonIn(ready, kLessonLaterToday)->previewModel());
        QCOMPARE(m_failed->size(), 0);
    }

    void attachmentIdsAsNumbersOrTexts_data()
    {
        QTest::addColumn<bool>("previewIdAsText");
        QTest::addColumn<bool>("meetingIdAsText");
        QTest::newRow("numbers") << false << false;
        QTest::newRow("texts") << true << true;
        QTest::newRow("preview text, meeting number") << true << false;
    }
    void attachmentIdsAsNumbersOrTexts()
    {
        QFETCH(bool, previewIdAsText);
        QFETCH(bool, meetingIdAsText);
        // The same id as a JSON string or as a JSON number, chosen by the row.
        auto asWanted = [](qint64 id, bool text) { return text ? QJsonValue(QString::number(id)) : QJsonValue(id); };
        fake::SchoolData &data = m_fixture.school->data();
        for (fake::Preview &p : data.previews)
            p.record.insert("lessonId", asWanted(p.lessonId, previewIdAsText));
        for (fake::Homework &h : data.homeworks) {
            QJsonObject relation = h.record.value("workLessonRelation").toObject();
            relation.insert("meetingId", asWanted(h.lessonId, meetingIdAsText));
            h.record.insert("workLessonRelation", relation);
        }
        m_loader->requestLessons(today());
        QTRY_COMPARE(m_ready->size(), 2);
        const KTLessonList ready = lastReady();
        // Ids above 2^32 stay whole either way.
        QCOMPARE(lessonIn(ready, kLessonRunningInteractive)->homeworkModel()->workId(), kWorkNotStarted);
        QCOMPARE(lessonIn(ready, kLessonFinished)->homeworkModel()->workId(), kWorkNotCompleted);
        QVERIFY(lessonIn(ready, kLessonRunningInteractive)->previewModel());
        QVERIFY(lessonIn(ready, kLessonStartingSoon)->previewModel());
    }

    void strayEntriesAreIgnoredAndTheLastDuplicateStays()
    {
        // Preview records gain two entries for the later lesson, one with a text id and then one
        // with a number id. The second must win. A record for id 42, which is not among the day's
        // lessons, and a non-object entry must both be ignored. Homework gains records with ids 1
        // and 2, one pointing at meeting 42 and one with no relation. The workId > 2 check shows
        // neither was attached.
        rest().setResponseHook([](const fake::HttpRequest &req, fake::HttpResponse &resp) {
            if (req.path.endsWith(QLatin1String("getPreviewResourcesByUserIdV2"))) {
                SchoolFixture::editData(resp, [](QJsonObject &data) {
                    QJsonArray records = data.value("records").toArray();
                    records.append(QJsonObject{{"lessonId", QString::number(kLessonLaterToday)}, {"lessonName", "first"}});
                    records.append(QJsonObject{{"lessonId", kLessonLaterToday}, {"lessonName", "second"}});
                    records.append(QJsonObject{{"lessonId", 42}, {"lessonName", "stray"}});
                    records.append(QJsonValue("not a record"));
                    data.insert("records", records);
                });
            }
            if (req.path.endsWith(QLatin1String("work/clientList2"))) {
                SchoolFixture::editData(resp, [](QJsonObject &data) {
                    QJsonArray records = data.value("records").toArray();
                    records.append(QJsonObject{{"id", 1}, {"workLessonRelation", QJsonObject{{"meetingId", "42"}}}});
                    records.append(QJsonObject{{"id", 2}});
                    data.insert("records", records);
                });
            }
        });
        m_loader->requestLessons(today());
        QTRY_COMPARE(m_ready->size(), 2);
        const KTLessonList ready = lastReady();
        QCOMPARE(lessonIn(ready, kLessonLaterToday)->previewModel()->lessonName(), QStringLiteral("second"));
        for (const auto &lesson : ready) {
            if (lesson->homeworkModel())
                QVERIFY(lesson->homeworkModel()->workId() > 2);
            if (lesson->previewModel())
                QVERIFY(lesson->previewModel()->lessonName() != QLatin1String("stray"));
        }
    }

    void emptyDayShowsAtOnceWithoutAttachmentRequests_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<bool>("dropRecords");
        // Day three of the seed has no lessons; the second row removes "records" from the reply,
        // which must also count as an empty day.
        QTest::newRow("day without lessons") << 3 << false;
        QTest::newRow("reply without records") << 0 << true;
    }
    void emptyDayShowsAtOnceWithoutAttachmentRequests()
    {
        QFETCH(int, day);
        QFETCH(bool, dropRecords);
        if (dropRecords) {
            rest().setResponseHook([](const fake::HttpRequest &req, fake::HttpResponse &resp) {
                if (req.path.startsWith(QLatin1String("/lesson/")))
                    SchoolFixture::editData(resp, [](QJsonObject &data) { data.remove("records"); });
            });
        }
        m_loader->requestLessons(inDays(day));
        // A single lessonsReady with an empty list, no attachment requests at all, and nothing
        // left pending on the server.
        QTRY_COMPARE(m_ready->size(), 1);
        QVERIFY(lastReady().isEmpty());
        QCOMPARE(m_received->size(), 1);
        QVERIFY(!m_loader->isLoading());
        QVERIFY(hvtest::restIdle());
        QVERIFY(m_fixture.sent(kPreviewPath).isEmpty());
        QVERIFY(m_fixture.sent(kHomeworkListPath).isEmpty());
    }

    void aReplyForADayNoLongerChosenIsDropped()
    {
        // Today's lessons answer late; tomorrow is chosen meanwhile.
        rest().setResponseHook([](const fake::HttpRequest &req, fake::HttpResponse &resp) {
            // Only today's query is delayed by 300 ms, so tomorrow's reply arrives first and
            // today's comes after it.
            if (asksFor(req, today()))
                resp.delayMs = 300;
        });
        m_loader->requestLessons(today());
        m_loader->requestLessons(inDays(1));
        QTRY_COMPARE(m_ready->size(), 2);
        QTRY_COMPARE(m_fixture.sent(kLessonsPath).size(), 2);
        QTRY_VERIFY(hvtest::restIdle()); // past the late reply
        // Two queries were sent but only tomorrow's was received. The late reply for today
        // produced nothing, and previews were asked for once, for tomorrow alone.
        QCOMPARE(m_received->size(), 1);
        const QList<qint64> tomorrow{kLessonTomorrowMorning, kLessonTomorrowAfternoon};
        QCOMPARE(idsOf(m_received->first().at(0).value<KTLessonList>()), tomorrow);
        for (const QList<QVariant> &args : std::as_const(*m_ready))
            QCOMPARE(idsOf(args.at(0).value<KTLessonList>()), tomorrow);
        QCOMPARE(m_fixture.sent(kPreviewPath).size(), 1);
        // requestedDay holds the local start of the last requested day.
        QCOMPARE(m_loader->requestedDay(), inDays(1).date().startOfDay());
    }

    void lateAttachmentsOfAnEarlierDayAreDropped()
    {
        // Holds each "/learn/" request whose body mentions today's running lesson. These are
        // today's preview and homework requests; tomorrow's bodies do not contain that id.
        const QString todayId = QString::number(kLessonRunningInteractive);
        rest().setResponseHook([todayId](const fake::HttpRequest &req, fake::HttpResponse &resp) {
            if (!req.path.startsWith(QLatin1String("/learn/")))
                return;
            if (req.body.contains(todayId.toLatin1()))
                resp.held = true;
        });
        m_loader->requestLessons(today());
        QTRY_COMPARE(m_received->size(), 1);
        QTRY_COMPARE(m_fixture.sent(kHomeworkListPath).size(), 1);
        QTRY_COMPARE(rest().heldCount(), 2); // previews and homework
        m_loader->requestLessons(inDays(1));
        QTRY_COMPARE(m_ready->size(), 2);
        // Today's attachments answer only once tomorrow's cards are built.
        rest().releaseHeld();
        QTRY_VERIFY(hvtest::restIdle()); // past the late attachments
        // Still two ready signals, both for tomorrow: the released attachments for today changed
        // nothing.
        QCOMPARE(m_ready->size(), 2);
        for (const QList<QVariant> &args : std::as_const(*m_ready))
            QCOMPARE(idsOf(args.at(0).value<KTLessonList>()),
                     (QList<qint64>{kLessonTomorrowMorning, kLessonTomorrowAfternoon}));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("failing"); // which requests fail: "lessons", "both", "previews"
        QTest::addColumn<bool>("hangUp");     // a transport failure rather than a refusal
        QTest::newRow("lesson query refused") << "lessons" << false;
        QTest::newRow("lesson query without answer") << "lessons" << true;
        QTest::newRow("both attachments refused") << "both" << false;
        QTest::newRow("both attachments without answer") << "both" << true;
        QTest::newRow("previews refused") << "previews" << false;
    }
    void failures()
    {
        QFETCH(QString, failing);
        QFETCH(bool, hangUp);
        rest().setResponseHook([failing, hangUp](const fake::HttpRequest &req, fake::HttpResponse &resp) {
            const bool lessons = req.path.startsWith(QLatin1String("/lesson/"));
            const bool previews = req.path.endsWith(QLatin1String("getPreviewResourcesByUserIdV2"));
            const bool homework = req.path.endsWith(QLatin1String("work/clientList2"));
            // Chooses by row which requests fail: the lesson query, both attachment requests, or
            // previews only.
            const bool fail = (failing == QLatin1String("lessons") && lessons)
                || (failing == QLatin1String("both") && (previews || homework))
                || (failing == QLatin1String("previews") && previews);
            if (!fail)
                return;
            // A hang-up gives no answer at all; a refusal answers with the message given here.
            if (hangUp)
                resp.hangUp = true;
            else
                SchoolFixture::refuse(resp, QStringLiteral("服务繁忙"));
        });
        m_loader->requestLessons(today());
        if (failing == QLatin1String("lessons")) {
            QTRY_COMPARE(m_failed->size(), 1);
            // loadFailed carries code 0 and an empty message on a hang-up, and code 200 with the
            // refusal's message on a refusal.
            QCOMPARE(m_failed->first().at(0).toInt(), hangUp ? 0 : 200);
            QCOMPARE(m_failed->first().at(1).toString(), hangUp ? QString() : QStringLiteral("服务繁忙"));
            QCOMPARE(m_received->size(), 0);
            QCOMPARE(m_ready->size(), 0);
            QVERIFY(!m_loader->isLoading());
            return;
        }
        // The new lessons show, without what could not be fetched.
        QTRY_COMPARE(m_ready->size(), 1);
        QTRY_VERIFY(!m_loader->isLoading());
        QTRY_VERIFY(hvtest::restIdle());
        QCOMPARE(m_ready->size(), 1);
        QCOMPARE(m_failed->size(), 0);
        const KTLessonList ready = lastReady();
        QCOMPARE(ready.size(), 6);
        for (const auto &lesson : ready)
            QVERIFY(!lesson->previewModel());
        // Homework is present only when the previews alone failed; when both failed, no lesson has
        // either attachment.
        QCOMPARE(bool(lessonIn(ready, kLessonRunningInteractive)->homeworkModel()), failing == QLatin1String("previews"));
    }

    void sevenDayCounts()
    {
        QSignalSpy counts(m_loader, &KTLessonLoader::dayCountsLoaded);
        const QDateTime now = kNow;
        // One query per day for seven days starting at now's date. Their order of sending is not
        // fixed, so the begin texts are sorted first; they share one format, so sorting them puts
        // them in date order.
        m_loader->requestDayCounts(now);
        QTRY_COMPARE(counts.size(), 1);

        QList<QString> asked;
        for (const fake::HttpRequest &req : m_fixture.sent(kLessonsPath)) {
            asked << req.queryValue("begin_time");
            QCOMPARE(req.queryValue("size"), QStringLiteral("1000"));
        }
        QList<QString> expectedAsked;
        for (int k = 0; k < 7; ++k)
            expectedAsked << KTLessonLoader::dayBounds(now.date().addDays(k)).beginText;
        std::sort(asked.begin(), asked.end());
        QCOMPARE(asked, expectedAsked);

        // Counts come in day order, each dated at the local start of its day and equal to the
        // seeded number of lessons beginning that day.
        const QList<KTDayCount> got = counts.first().at(0).value<QList<KTDayCount>>();
        QCOMPARE(got.size(), 7);
        for (int k = 0; k < 7; ++k) {
            QCOMPARE(got.at(k).date, now.date().addDays(k).startOfDay());
            const QList<fake::Lesson> onDay = m_fixture.school->data().lessonsBeginningBetween(
                got.at(k).date, QDateTime(got.at(k).date.date(), QTime(23, 59, 59)));
            QCOMPARE(got.at(k).lessonCount, qint64(onDay.size()));
        }
        // The seed gives today 6 lessons and day three none.
        QCOMPARE(got.at(0).lessonCount, qint64(6));
        QCOMPARE(got.at(3).lessonCount, qint64(0));
    }

    void oneFailedCountLeavesTheStripAlone()
    {
        QSignalSpy counts(m_loader, &KTLessonLoader::dayCountsLoaded);
        // Only day two's query is refused, yet all seven are still sent and no dayCountsLoaded is
        // emitted.
        rest().setResponseHook([](const fake::HttpRequest &req, fake::HttpResponse &resp) {
            if (asksFor(req, inDays(2)))
                SchoolFixture::refuse(resp, QStringLiteral("服务繁忙"));
        });
        m_loader->requestDayCounts(kNow);
        QTRY_COMPARE(m_fixture.sent(kLessonsPath).size(), 7);
        QTRY_VERIFY(hvtest::restIdle());
        QCOMPARE(counts.size(), 0);
    }
};

HV_TEST_MAIN(TestLessonLoading)
#include "tst_lessonloading.moc"
