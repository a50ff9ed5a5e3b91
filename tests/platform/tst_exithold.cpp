/*
 * Tests KTExitHold, where a quit waits for the holds of some kinds until each is released or its
 * bound passes on a manual clock. The data-driven test plays each row's steps in order against
 * shared local state: each hold's Release stored under its name, the wait's owner, the last
 * WaitEnd, and counters of ends and of release notices. At the end it calls every Release still
 * kept and waits for both kinds' counts to reach zero, so no row carries holds into the next. Two
 * further tests cover a release made on another thread and a teller the registry does not own.
 */
#include "HvTest.h"
#include "ManualClock.h"
#include "platform/KTExitHold.h"

#include <QThread>
#include <QtTest>

#include <optional>

using KTExitHold::Kind;

// The holds a quit waits for, each within its own bound, on a clock the rows move by hand.
class TestExitHold : public QObject {
    Q_OBJECT

private slots:
    // A row is a script:
    //   hold NAME KIND MS     takes a hold of KIND (leaving, answers) bound to MS
    //   wait KINDS [unbounded]   a quit waits for KINDS ("leaving,answers"); "unbounded": for
    //                         each hold until it is released, whatever its bound
    //   release NAME / fail NAME / drop NAME
    //                         delivered / not delivered / its holder goes without a word
    //   advance MS            the clock moves on
    //   gone                  the wait's owner goes
    //   ended WHAT            the wait has ended, WHAT being "no", "yes", "failed", "timed out"
    //                         or "failed, timed out"; a wait ends from the event loop only
    //   moved N               the wait has been told of N releases before its end
    void waitEndsAsItsHoldsDo_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("released")
            << QStringList{"hold a answers 60000", "wait answers", "ended no", "release a", "ended yes"};
        QTest::newRow("nothing held of the kinds waited for: at once")
            << QStringList{"hold a answers 60000", "wait leaving", "ended yes", "release a"};
        // The bound is 60000: at 59999 the wait still runs, and one more millisecond ends it as
        // timed out.
        QTest::newRow("its bound passes")
            << QStringList{"hold a answers 60000", "wait answers", "advance 59999", "ended no", "advance 1",
                           "ended timed out"};
        // The leaving hold's 3000 ms run out while the answers hold keeps the wait open; once that
        // hold is released, the end reports timed out.
        QTest::newRow("each hold has its own bound")
            << QStringList{"hold l leaving 3000", "hold a answers 60000", "wait leaving,answers", "advance 3000",
                           "ended no", "release a", "ended timed out"};
        // The 59000 ms before the wait do not count: 59000 after it is still inside the 60000
        // bound, and 1000 more reaches it.
        QTest::newRow("bounds count from the wait, not from the hold")
            << QStringList{"hold a answers 60000", "advance 59000", "wait answers", "advance 59000", "ended no",
                           "advance 1000", "ended timed out"};
        QTest::newRow("a hold taken while the quit waits is waited for")
            << QStringList{"hold a answers 60000", "wait answers", "hold b answers 60000", "release a", "ended no",
                           "release b", "ended yes"};
        // After a is released the end is pending on the event loop; b, taken before the end runs,
        // keeps the wait open, and the release of a is still told.
        QTest::newRow("a hold taken after the last release, before the end runs, is waited for")
            << QStringList{"hold a answers 60000", "wait answers unbounded", "release a", "hold b answers 60000",
                           "ended no", "moved 1", "release b", "ended yes"};
        QTest::newRow("the same within its bound")
            << QStringList{"hold a answers 60000", "wait answers", "release a", "hold b answers 60000", "ended no",
                           "advance 59999", "ended no", "advance 1", "ended timed out"};
        QTest::newRow("a hold of a kind not waited for is not")
            << QStringList{"hold a answers 60000", "wait answers", "hold l leaving 3000", "release a", "ended yes",
                           "release l"};
        QTest::newRow("unbounded: as long as the hold lasts")
            << QStringList{"hold a answers 60000", "hold l leaving 3000", "wait leaving,answers unbounded",
                           "advance 600000", "ended no", "release l", "ended no", "release a", "ended yes"};
        // The releases of a and b are each told; the bound then ends the wait with both flags,
        // since b failed, and c's later release is not told, so the count stays at 2.
        QTest::newRow("each release before the end is told as it comes, from the event loop")
            << QStringList{"hold a answers 60000", "hold b answers 60000", "hold c answers 60000", "wait answers",
                           "release a", "moved 1", "fail b", "moved 2", "advance 60000", "ended failed, timed out",
                           "moved 2", "release c"};
        QTest::newRow("a failure is told at the end of a wait that goes on")
            << QStringList{"hold a answers 60000", "hold b answers 60000", "wait answers", "fail a", "ended no",
                           "release b", "ended failed"};
        QTest::newRow("a holder gone without a word did not deliver")
            << QStringList{"hold a answers 60000", "wait answers", "drop a", "ended failed"};
        // Calling a's Release again, this time as a failure, does not make the wait fail.
        QTest::newRow("a second release counts for nothing")
            << QStringList{"hold a answers 60000", "hold b answers 60000", "wait answers", "release a",
                           "fail a", "ended no", "release b", "ended yes"};
        // With the owner gone before any release, the end runs neither on the release nor once the
        // bound has passed.
        QTest::newRow("its owner gone, nothing runs")
            << QStringList{"hold a answers 60000", "wait answers", "gone", "release a", "ended no", "advance 60000",
                           "ended no"};
    }
    void waitEndsAsItsHoldsDo()
    {
        QFETCH(QStringList, steps);
        ManualClock clock;
        // Dropping a name removes its entry, which destroys the Release without calling it.
        QHash<QString, std::optional<KTExitHold::Release>> holds;
        auto owner = std::make_unique<QObject>();
        // The last WaitEnd received; ends counts the calls, so a second end would show.
        std::optional<KTExitHold::WaitEnd> end;
        int ends = 0;
        int moves = 0;
        // Any word other than "leaving" maps to Answers.
        const auto kindOf = [](const QString &word) { return word == QLatin1String("leaving") ? Kind::Leaving : Kind::Answers; };
        for (const QString &step : std::as_const(steps)) {
            const QStringList w = step.split(QLatin1Char(' '));
            const QString verb = w.value(0);
            if (verb == QLatin1String("hold")) {
                holds[w.value(1)] = KTExitHold::hold(kindOf(w.value(2)), w.value(3).toInt());
            } else if (verb == QLatin1String("wait")) {
                QList<Kind> kinds;
                for (const QString &k : w.value(1).split(QLatin1Char(',')))
                    kinds << kindOf(k);
                KTExitHold::WaitOptions options;
                // Only a literal "unbounded" lifts the bounds; with no third word the value is
                // empty and the wait is bounded.
                options.bounded = w.value(2) != QLatin1String("unbounded");
                // Counts the releases the wait is told of before it ends; checked by the moved
                // steps.
                options.released = [&] { ++moves; };
                KTExitHold::whenReleased(
                    owner.get(), kinds,
                    [&](const KTExitHold::WaitEnd &e) {
                        end = e;
                        ++ends;
                    },
                    options);
            } else if (verb == QLatin1String("release") || verb == QLatin1String("fail")) {
                // Snapshots that prove neither the end nor a release notice runs inside the
                // Release call itself.
                const int before = ends;
                const int movesBefore = moves;
                (*holds[w.value(1)])(verb == QLatin1String("release"));
                QCOMPARE(ends, before); // never inside the release
                QCOMPARE(moves, movesBefore);
            } else if (verb == QLatin1String("moved")) {
                // QTRY_COMPARE spins the event loop, which is where notices arrive.
                QTRY_COMPARE(moves, w.value(1).toInt());
            } else if (verb == QLatin1String("drop")) {
                holds.remove(w.value(1));
            } else if (verb == QLatin1String("advance")) {
                clock.advance(w.value(1).toInt());
            } else if (verb == QLatin1String("gone")) {
                // Destroys the wait's owner; later steps check that the end does not run.
                owner.reset();
            } else if (verb == QLatin1String("ended")) {
                // Rejoins the remaining words so that results of two words, such as "timed out",
                // compare whole.
                const QString what = w.mid(1).join(QLatin1Char(' '));
                if (what == QLatin1String("no")) {
                    // One pass of the event loop gives a pending end its chance to run before
                    // asserting that none did.
                    QCoreApplication::processEvents();
                    QVERIFY2(ends == 0, qPrintable(step));
                    continue;
                }
                // Exactly one end, whose flags must match the words present: "failed, timed out"
                // sets both.
                QTRY_COMPARE(ends, 1);
                QCOMPARE(end->failed, what.contains(QLatin1String("failed")));
                QCOMPARE(end->timedOut, what.contains(QLatin1String("timed out")));
            }
        }
        // Drains pending events so that a late second end would be counted before the check.
        QCoreApplication::processEvents();
        QVERIFY(ends <= 1);
        // Releases every hold still stored, including ones already called, so that the counts
        // below can fall to zero.
        for (auto &h : holds)
            (*h)();
        // A hold left over would carry into the next row.
        QTRY_COMPARE(KTExitHold::count(Kind::Answers) + KTExitHold::count(Kind::Leaving), 0);
    }

    // A hang-up's callback comes on the meeting SDK's thread.
    void releasedFromAnotherThread()
    {
        KTExitHold::Release release = KTExitHold::hold(Kind::Leaving);
        bool ended = false;
        QObject owner;
        // ended becomes true only for an end that did not fail.
        KTExitHold::whenReleased(&owner, {Kind::Leaving}, [&](const KTExitHold::WaitEnd &e) { ended = !e.failed; });
        // The thread gets its own copy of the Release and calls it there; the end still arrives
        // through the test thread's event loop, which QTRY_VERIFY spins.
        std::unique_ptr<QThread> thread(QThread::create([release] { release(); }));
        thread->start();
        QVERIFY(thread->wait(5000));
        QTRY_VERIFY(ended);
        QCOMPARE(KTExitHold::count(Kind::Leaving), 0);
    }

    // The teller of a kind is held without ownership: once it goes, there is none.
    void tellerHeldWithoutOwnership()
    {
        // Only describeOnTheirWay returns text, so the lookup below can be told apart.
        struct Teller : KTExitHold::Teller {
            QString describeOnTheirWay() const override { return QStringLiteral("questions 2, 4"); }
            QString describeNotSaved() const override { return {}; }
            void setQuitWatching(bool) override {}
            void notSavedTold() override {}
        };
        QVERIFY(!KTExitHold::teller(Kind::Answers));
        auto teller = std::make_unique<Teller>();
        // The test keeps ownership; after the reset, teller() must return null rather than the
        // destroyed object.
        KTExitHold::setTeller(Kind::Answers, teller.get());
        QCOMPARE(KTExitHold::teller(Kind::Answers)->describeOnTheirWay(), QStringLiteral("questions 2, 4"));
        // Setting one kind leaves the other unset.
        QVERIFY(!KTExitHold::teller(Kind::Leaving));
        teller.reset();
        QVERIFY(!KTExitHold::teller(Kind::Answers));
    }
};

HV_TEST_MAIN(TestExitHold)
#include "tst_exithold.moc"
