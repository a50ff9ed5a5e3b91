// Central European time with its change to summer time on the last Sunday of March.
#define HV_TEST_TZ "CET-1CEST,M3.5.0,M10.5.0/3"
#include "SchoolFixture.h"
#include "timetable/KTLessonLoader.h"

#include <QSignalSpy>

// Days around a change of daylight-saving time: the day of the change is 23 hours long, and
// the strip's counts still cover seven consecutive calendar days.
class TestDayCountsDst : public QObject {
    Q_OBJECT
    SchoolFixture m_fixture;

private slots:
    void initTestCase()
    {
        QVERIFY(kEastOfUtcZone);
        QCOMPARE(QDateTime(QDate(2024, 3, 30), QTime(12, 0)).offsetFromUtc(), 3600);
        QCOMPARE(QDateTime(QDate(2024, 4, 1), QTime(12, 0)).offsetFromUtc(), 7200);
        QVERIFY(m_fixture.start());
    }

    void boundsOfTheShortDay()
    {
        const KTLessonLoader::DayBounds bounds = KTLessonLoader::dayBounds(QDate(2024, 3, 31));
        QCOMPARE(bounds.beginText, QStringLiteral("2024-03-30T23:00:00Z"));
        QCOMPARE(bounds.endText, QStringLiteral("2024-03-31T21:59:59Z"));
    }

    void sevenCalendarDaysAcrossTheChange()
    {
        QObject screen;
        auto *loader = new KTLessonLoader(&screen);
        QSignalSpy counts(loader, &KTLessonLoader::dayCountsLoaded);
        // Late in the evening: counting in steps of 86400 s from here would skip 1 April.
        loader->requestDayCounts(QDateTime(QDate(2024, 3, 28), QTime(23, 30)));
        QTRY_COMPARE(counts.size(), 1);

        QStringList asked;
        for (const fake::HttpRequest &req : m_fixture.sent(kLessonsPath))
            asked << req.queryValue(QStringLiteral("begin_time"));
        asked.sort();
        QCOMPARE(asked, (QStringList{"2024-03-27T23:00:00Z", "2024-03-28T23:00:00Z", "2024-03-29T23:00:00Z",
                                     "2024-03-30T23:00:00Z", "2024-03-31T22:00:00Z", "2024-04-01T22:00:00Z",
                                     "2024-04-02T22:00:00Z"}));
        const QList<KTDayCount> days = counts.first().at(0).value<QList<KTDayCount>>();
        QCOMPARE(days.size(), 7);
        for (int k = 0; k < 7; ++k)
            QCOMPARE(days.at(k).date, QDate(2024, 3, 28).addDays(k).startOfDay());
    }
};

HV_TEST_MAIN(TestDayCountsDst)
#include "tst_daycountsdst.moc"
