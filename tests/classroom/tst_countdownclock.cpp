/*
 * Checks KTCountDownClock's text formatting and its second-by-second counting under a manual timer
 * source, installed for the whole test case so that time moves only when the test calls advance.
 * start() emits its text at once, then an immediate first tick emits it again, and each later
 * second emits the next lower text. fiveSecondsLeft fires on the tick showing 00:05, and the tick
 * after 00:01 emits finished. Restarting replaces a running count, and cancel() stops one without
 * finishing it.
 */
#include "HvTest.h"
#include "ManualSignalClock.h"
#include "classroom/KTCountDownClock.h"

#include <QSignalSpy>

class TestCountDownClock : public QObject {
    Q_OBJECT
    ManualSignalClock m_clock;

    // Moves the clock one second on and lets its tick run.
    void second(KTCountDownClock &clock, QSignalSpy &texts, QSignalSpy &finished)
    {
        // Counting texts and finished together lets one step serve every tick, because the last
        // tick emits finished and no text.
        const int before = texts.count() + finished.count();
        // advance must report 1 for the second; the emission is awaited with QTRY since it may
        // arrive only once events are processed.
        QCOMPARE(m_clock.advance(1000), 1);
        QTRY_COMPARE(texts.count() + finished.count(), before + 1);
        Q_UNUSED(clock);
    }

private slots:
    // Every clock in these tests takes its timers from m_clock; the source is cleared again after
    // the last test.
    void initTestCase() { KTCountDownClock::setTimerSource(&m_clock); }
    void cleanupTestCase() { KTCountDownClock::setTimerSource(nullptr); }

    void clockText_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "00:00";
        QTest::newRow("9") << qint64(9) << "00:09";
        QTest::newRow("61") << qint64(61) << "01:01";
        QTest::newRow("3599") << qint64(3599) << "59:59";
        // From one hour on the hour comes first, unpadded; 3725 is 1 h 2 min 5 s, so 1:02:05.
        QTest::newRow("an hour keeps its hour") << qint64(3600) << "1:00:00";
        QTest::newRow("3725") << qint64(3725) << "1:02:05";
        // Hours don't wrap at a day: 90061 is 25 × 3600 + 61, shown as 25:01:01.
        QTest::newRow("a day and more") << qint64(90061) << "25:01:01";
        QTest::newRow("below 0") << qint64(-4) << "00:00";
    }
    void clockText()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(KTCountDownClock::countDownTime(seconds), text);
    }

    // What the clock shows, second by second, and when it asks for its sound.
    void counting_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QStringList>("shown"); // the texts of the start and of each tick
        QTest::addColumn<int>("soundAt");        // index into `shown`, -1 for none
        // The start and the first tick both show 00:10; index 6 is the tick showing 00:05, and the
        // tick after 00:01 finishes and shows no 00:00.
        QTest::newRow("10") << qint64(10)
                            << QStringList{"00:10", "00:10", "00:09", "00:08", "00:07", "00:06", "00:05", "00:04",
                                           "00:03", "00:02", "00:01"}
                            << 6;
        // From 5 the sound comes on the first tick at index 1, not with the start text at index 0.
        QTest::newRow("5 sounds at once") << qint64(5)
                                          << QStringList{"00:05", "00:05", "00:04", "00:03", "00:02", "00:01"} << 1;
        QTest::newRow("3 never sounds") << qint64(3) << QStringList{"00:03", "00:03", "00:02", "00:01"} << -1;
        // A count of 0 shows only the start text, and its first tick finishes.
        QTest::newRow("0 ends with the first tick") << qint64(0) << QStringList{"00:00"} << -1;
        QTest::newRow("below 0 ends like 0") << qint64(-3) << QStringList{"00:00"} << -1;
    }
    void counting()
    {
        QFETCH(qint64, seconds);
        QFETCH(QStringList, shown);
        QFETCH(int, soundAt);

        KTCountDownClock clock;
        QSignalSpy texts(&clock, &KTCountDownClock::textChanged);
        QSignalSpy sounds(&clock, &KTCountDownClock::fiveSecondsLeft);
        QSignalSpy finished(&clock, &KTCountDownClock::finished);
        int soundIndex = -1;
        // The index taken at the sound means fiveSecondsLeft must follow that tick's textChanged.
        connect(&clock, &KTCountDownClock::fiveSecondsLeft, this, [&] { soundIndex = int(texts.count()) - 1; });
        clock.start(seconds);
        QVERIFY(clock.isRunning());
        // The first tick comes at once, without the clock moving.
        QTRY_COMPARE(texts.count() + finished.count(), 2);
        while (finished.isEmpty())
            second(clock, texts, finished);
        QStringList seen;
        for (const QList<QVariant> &args : texts)
            seen << args.first().toString();
        QCOMPARE(seen, shown);
        QCOMPARE(soundIndex, soundAt);
        QCOMPARE(sounds.count(), soundAt < 0 ? 0 : 1);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!clock.isRunning());
        // A finished count leaves no timer pending on the manual clock.
        QVERIFY(m_clock.dueIn().isEmpty());
    }

    void aNewCountReplacesTheRunningOne()
    {
        KTCountDownClock clock;
        QSignalSpy texts(&clock, &KTCountDownClock::textChanged);
        QSignalSpy finished(&clock, &KTCountDownClock::finished);
        clock.start(3);
        QTRY_COMPARE(texts.count(), 2);
        second(clock, texts, finished);
        // Restarting emits 00:02 at once and leaves exactly one pending timer, so the first
        // count's timer is gone.
        clock.start(2);
        QCOMPARE(texts.last().first().toString(), QStringLiteral("00:02"));
        QCOMPARE(m_clock.dueIn().size(), 1);
        // The new count's immediate first tick repeats 00:02 as the fifth text.
        QTRY_COMPARE(texts.count(), 5);
        second(clock, texts, finished);
        QCOMPARE(texts.last().first().toString(), QStringLiteral("00:01"));
        QVERIFY(finished.isEmpty());
        second(clock, texts, finished);
        QCOMPARE(finished.count(), 1);
    }

    void cancelStopsWithoutFinishing()
    {
        KTCountDownClock clock;
        QSignalSpy texts(&clock, &KTCountDownClock::textChanged);
        QSignalSpy finished(&clock, &KTCountDownClock::finished);
        clock.start(2);
        clock.cancel();
        QVERIFY(!clock.isRunning());
        QVERIFY(m_clock.dueIn().isEmpty());
        // Five seconds pass with no timer firing, which advance reports as 0.
        QCOMPARE(m_clock.advance(5000), 0);
        // The tick that was already queued does nothing either.
        QVERIFY(hvtest::waitPastTimers(0));
        // Only the text emitted by start itself remains.
        QCOMPARE(texts.count(), 1);
        QVERIFY(finished.isEmpty());
    }
};

HV_TEST_MAIN(TestCountDownClock)
#include "tst_countdownclock.moc"
