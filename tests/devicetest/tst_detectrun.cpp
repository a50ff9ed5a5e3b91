/*
 * Tests the device test run and its speaker check with every outside input replaced. Reachability
 * is overridden, KTCaptureAccess answers through an injected prober, pactl and wpctl are shell
 * scripts in a FakeSoundTools folder, and time moves only when a ManualClock is advanced. The run
 * checks four rows in order (network, microphone, speaker, camera), starting one every kStepMs and
 * signalling rowStarted and rowFinished, then runFinished. A row still waiting for an answer holds
 * back the rows behind it. init and cleanup set and clear the overrides, so each test starts
 * reachable with both devices granted.
 */
#include "DeviceFixture.h"
#include "HvTest.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <memory>
#include <optional>

using Row = KTDetectRun::Row;
using Status = KTCaptureAccess::Status;
using Device = KTCaptureAccess::Device;

// Lets Status be stored in QTest data columns and read back with QFETCH.
Q_DECLARE_METATYPE(KTCaptureAccess::Status)

namespace {

// Answers every device at once with the status of the table.
void fakeDevices(Status microphone, Status camera)
{
    // The prober answers synchronously inside the call, so the device rows finish without any
    // waiting.
    KTCaptureAccess::setProberForTesting([microphone, camera](Device device, std::function<void(Status)> answer) {
        answer(device == Device::Camera ? camera : microphone);
    });
}

// The microphone answers only when the test calls `*answer`; the others pass at once.
void holdMicrophone(std::function<void(Status)> *held)
{
    // The test calls the stored answer later; until then the microphone row stays open.
    KTCaptureAccess::setProberForTesting([held](Device device, std::function<void(Status)> answer) {
        if (device == Device::Microphone)
            *held = answer;
        else
            answer(Status::Granted);
    });
}

QList<bool> outcomesOf(const KTDetectRun &run)
{
    QList<bool> out;
    // An outcome that is not yet set counts as false, so an unfinished row and a failed one look
    // the same here. stepTiming checks has_value directly where that difference matters.
    for (int i = 0; i < KTDetectRun::kRowCount; ++i)
        out << run.outcome(Row(i)).value_or(false);
    return out;
}

} // namespace

// The run of the device test: its four checks against fake devices and fake sound tools, and
// the timing of its steps on a clock moved by hand.
class TestDetectRun : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Reachable network and granted devices by default, so each test changes only what it
        // studies.
        KTReachability::sharedInstance().setOverride(true);
        fakeDevices(Status::Granted, Status::Granted);
    }

    void cleanup()
    {
        // nullopt and an empty prober drop the overrides, so no fake carries into later tests.
        KTReachability::sharedInstance().setOverride(std::nullopt);
        KTCaptureAccess::setProberForTesting({});
    }

    void speakerReading_data()
    {
        QTest::addColumn<QByteArray>("pactl"); // shell body of the fake pactl; empty: not installed
        QTest::addColumn<QByteArray>("wpctl"); // the same for wpctl
        QTest::addColumn<bool>("audible");
        // The C++ text holds %% and \\n, so the script's printf writes a single % and a newline,
        // in the shape of a pactl volume reading.
        const QByteArray normal = "Volume: front-left: 42000 /  64%% / -11.63 dB,   front-right: 42000 /  64%% / "
                                  "-11.63 dB\\n        balance 0.00\\n";
        auto pactl = [](const QByteArray &volume, const QByteArray &mute) {
            return "case \"$1\" in get-sink-volume) printf '" + volume + "' ;; get-sink-mute) printf '" + mute
                + "' ;; *) exit 1 ;; esac";
        };
        QTest::newRow("normal") << pactl(normal, "Mute: no\\n") << QByteArray() << true;
        QTest::newRow("volume 0") << pactl("Volume: front-left: 0 /   0%% / -inf dB,   front-right: 0 /   0%% / -inf dB\\n",
                                           "Mute: no\\n")
                                  << QByteArray() << false;
        // The speaker counts as audible when any channel is above zero: left at 0 and right at 10%
        // still passes.
        QTest::newRow("one channel still up") << pactl("Volume: front-left: 0 /   0%% / -inf dB,   front-right: 6553 /  10%% "
                                                       "/ -60.00 dB\\n",
                                                       "Mute: no\\n")
                                              << QByteArray() << true;
        QTest::newRow("muted") << pactl(normal, "Mute: yes\\n") << QByteArray() << false;
        // A reading that lacks either the volume value or the mute answer counts as silent.
        QTest::newRow("no volume value") << pactl("Volume:\\n", "Mute: no\\n") << QByteArray() << false;
        QTest::newRow("no mute value") << pactl(normal, "") << QByteArray() << false;
        QTest::newRow("garbage") << pactl("%%garbage%%", "???") << QByteArray() << false;
        QTest::newRow("nothing at all") << QByteArray("exit 0") << QByteArray() << false;
        // \\377 is a printf octal escape that writes a byte invalid in UTF-8; output containing it
        // counts as not audible.
        QTest::newRow("not UTF-8") << pactl("Volume: front-left: 42000 / 64\\377%% / x dB\\n", "Mute: no\\n")
                                   << QByteArray() << false;
        QTest::newRow("fails") << QByteArray("echo 'Connection failure' >&2; exit 1") << QByteArray() << false;
        // exec sleep 30 outlasts the 500 ms timeout set below, so a hanging tool gives false
        // instead of blocking.
        QTest::newRow("hangs") << QByteArray("exec sleep 30") << QByteArray() << false;
        QTest::newRow("no tool installed") << QByteArray() << QByteArray() << false;
        // wpctl answers after pactl fails; its Volume line is a fraction with an optional [MUTED]
        // marker, and 0.40 unmuted is audible.
        QTest::newRow("pactl fails, wpctl reads") << QByteArray("exit 1") << QByteArray("printf 'Volume: 0.40\\n'") << true;
        QTest::newRow("only wpctl, muted") << QByteArray() << QByteArray("printf 'Volume: 0.40 [MUTED]\\n'") << false;
        QTest::newRow("only wpctl, volume 0") << QByteArray() << QByteArray("printf 'Volume: 0.00\\n'") << false;
        QTest::newRow("only wpctl, garbage") << QByteArray() << QByteArray("printf 'Volume: loud\\n'") << false;
    }

    void speakerReading()
    {
        QFETCH(QByteArray, pactl);
        QFETCH(QByteArray, wpctl);
        QFETCH(bool, audible);
        FakeSoundTools tools;
        if (!pactl.isEmpty())
            QVERIFY(tools.install(QStringLiteral("pactl"), pactl));
        if (!wpctl.isEmpty())
            QVERIFY(tools.install(QStringLiteral("wpctl"), wpctl));
        // A short timeout keeps the hang rows fast; the FakeSoundTools destructor resets it to
        // 3000 ms.
        KTSpeakerCheck::setTimeoutForTesting(500);
        QObject context;
        std::optional<bool> answer;
        int answers = 0;
        // The callback is bound to context. The counter shows it runs exactly once, even when the
        // tool fails or hangs.
        KTSpeakerCheck::check(&context, [&](bool a) {
            answer = a;
            ++answers;
        });
        QVERIFY(!answer); // never inside the call
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 10000);
        QCOMPARE(*answer, audible);
        QCOMPARE(answers, 1);
    }

    // The test machine's sound server has a null speaker at full volume, not muted.
    void speakerOfTheSoundServer()
    {
        // Runs only where a real pactl exists, and then reads the real sound server instead of
        // fake tools.
        if (QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
            QSKIP("pactl is not installed");
        QObject context;
        std::optional<bool> answer;
        KTSpeakerCheck::check(&context, [&](bool a) { answer = a; });
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 10000);
        QVERIFY(*answer);
    }

    void callerGoneWhileToolRuns()
    {
        FakeSoundTools tools;
        QVERIFY(tools.install(QStringLiteral("pactl"), "exec sleep 30"));
        KTSpeakerCheck::setTimeoutForTesting(300);
        auto context = std::make_unique<QObject>();
        bool called = false;
        KTSpeakerCheck::check(context.get(), [&](bool) { called = true; });
        // The first wait lets the event loop start the tool. The context is then destroyed before
        // the 300 ms timeout, and waiting past it shows the callback is dropped, not called.
        QVERIFY(hvtest::waitPastTimers(0)); // the tool has been started
        context.reset();
        QVERIFY(hvtest::waitPastTimers(300));
        QVERIFY(!called);
    }

    void captures_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QStringList>("captures");
        // The final v:3 has no trailing comma, so only 1 and 22 are captured.
        QTest::newRow("every match in order") << "v:(\\d+)," << "v:1, v:22, v:3" << QStringList{"1", "22"};
        QTest::newRow("all groups of each match") << "(\\w)=(\\d)" << "a=1 b=2" << QStringList{"a", "1", "b", "2"};
        QTest::newRow("dot matches line breaks") << "a(.*)b" << "a\nx\nb" << QStringList{"\nx\n"};
        // A pattern that does not compile yields an empty list instead of failing.
        QTest::newRow("pattern that does not compile") << "(unclosed" << "(unclosed" << QStringList{};
        QTest::newRow("empty subject") << "(.*)" << "" << QStringList{};
    }

    void captures()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, subject);
        QFETCH(QStringList, captures);
        QCOMPARE(KTSpeakerCheck::catchStringWithRegex(pattern, subject), captures);
    }

    void outcomes_data()
    {
        QTest::addColumn<bool>("network");
        QTest::addColumn<Status>("microphone");
        QTest::addColumn<Status>("camera");
        QTest::addColumn<QByteArray>("pactl");
        QTest::addColumn<QList<bool>>("expected");
        // A full-volume, unmuted reading; the muted variant differs only in its mute answer.
        const QByteArray loud = "case \"$1\" in get-sink-volume) printf 'Volume: front-left: 65536 / 100%% / 0.00 dB\\n' "
                                ";; get-sink-mute) printf 'Mute: no\\n' ;; esac";
        const QByteArray muted = "case \"$1\" in get-sink-volume) printf 'Volume: front-left: 65536 / 100%% / 0.00 dB\\n' "
                                 ";; get-sink-mute) printf 'Mute: yes\\n' ;; esac";
        QTest::newRow("all well") << true << Status::Granted << Status::Granted << loud << QList<bool>{true, true, true, true};
        QTest::newRow("network down") << false << Status::Granted << Status::Granted << loud
                                      << QList<bool>{false, true, true, true};
        QTest::newRow("microphone missing") << true << Status::NotDetermined << Status::Granted << loud
                                            << QList<bool>{true, false, true, true};
        QTest::newRow("microphone refused") << true << Status::Denied << Status::Granted << loud
                                                  << QList<bool>{true, false, true, true};
        QTest::newRow("camera missing") << true << Status::Granted << Status::NotDetermined << loud
                                        << QList<bool>{true, true, true, false};
        QTest::newRow("camera refused") << true << Status::Granted << Status::Denied << loud
                                              << QList<bool>{true, true, true, false};
        QTest::newRow("speaker muted") << true << Status::Granted << Status::Granted << muted
                                       << QList<bool>{true, true, false, true};
        // A hanging tool fails only the speaker row, and the run still finishes.
        QTest::newRow("sound tool hangs, the run goes on") << true << Status::Granted << Status::Granted
                                                           << QByteArray("exec sleep 30") << QList<bool>{true, true, false, true};
        QTest::newRow("sound tool missing, everything else down")
            << false << Status::Denied << Status::NotDetermined << QByteArray() << QList<bool>{false, false, false, false};
    }

    void outcomes()
    {
        QFETCH(bool, network);
        QFETCH(Status, microphone);
        QFETCH(Status, camera);
        QFETCH(QByteArray, pactl);
        QFETCH(QList<bool>, expected);
        KTReachability::sharedInstance().setOverride(network);
        fakeDevices(microphone, camera);
        FakeSoundTools tools;
        if (!pactl.isEmpty())
            QVERIFY(tools.install(QStringLiteral("pactl"), pactl));
        KTSpeakerCheck::setTimeoutForTesting(300);
        ManualClock clock;
        KTDetectRun run;
        QSignalSpy finished(&run, &KTDetectRun::rowFinished);
        QSignalSpy ended(&run, &KTDetectRun::runFinished);
        QVERIFY(run.start());
        // Advancing four steps makes every row due at once. The speaker row still runs its fake
        // pactl in real time, which is why the wait for runFinished is long.
        clock.advance(4 * KTDetectRun::kStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
        QCOMPARE(outcomesOf(run), expected);
        // Each row once, top to bottom.
        QCOMPARE(finished.size(), KTDetectRun::kRowCount);
        for (int i = 0; i < KTDetectRun::kRowCount; ++i)
            QCOMPARE(finished.at(i).at(0).value<Row>(), Row(i));
        QVERIFY(!run.isRunning());
    }

    void stepTiming()
    {
        FakeSoundTools tools;
        QVERIFY(tools.installPactl("Volume: front-left: 65536 / 100%% / 0.00 dB\\n", "Mute: no\\n"));
        std::function<void(Status)> microphoneAnswer;
        holdMicrophone(&microphoneAnswer);
        ManualClock clock;
        KTDetectRun run;
        QSignalSpy started(&run, &KTDetectRun::rowStarted);
        QSignalSpy finished(&run, &KTDetectRun::rowFinished);
        QSignalSpy ended(&run, &KTDetectRun::runFinished);
        QVERIFY(run.start());
        QVERIFY(!run.start()); // runs never overlap

        // One millisecond short of the first step, nothing starts. The last millisecond starts the
        // network row synchronously inside advance, while its finish is awaited.
        clock.advance(KTDetectRun::kStepMs - 1);
        QVERIFY(hvtest::waitPastTimers(0));
        QCOMPARE(started.size(), 0);
        clock.advance(1);
        QCOMPARE(started.size(), 1);
        QTRY_COMPARE(finished.size(), 1); // the network

        // The second step starts the microphone row, and the held prober keeps its answer.
        clock.advance(KTDetectRun::kStepMs);
        QCOMPARE(started.size(), 2);
        QVERIFY(microphoneAnswer);
        // The speaker and the camera fall due, but wait for the microphone.
        clock.advance(2 * KTDetectRun::kStepMs);
        // Even after pending events run, no row has started or finished beyond the network.
        QVERIFY(hvtest::waitPastTimers(0));
        QCOMPARE(started.size(), 2);
        QCOMPARE(finished.size(), 1);

        // Once it answers, the rows behind it follow at once.
        microphoneAnswer(Status::Granted);
        // Once the delayed answer arrives, the speaker and camera rows run without further clock
        // moves; the speaker row still waits for its fake pactl in real time.
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
        QCOMPARE(started.size(), KTDetectRun::kRowCount);
        QCOMPARE(outcomesOf(run), (QList<bool>{true, true, true, true}));

        // A new run starts every row waiting again.
        QVERIFY(run.start());
        // start() clears the previous outcomes at once, before any step runs.
        for (int i = 0; i < KTDetectRun::kRowCount; ++i)
            QVERIFY(!run.outcome(Row(i)).has_value());
    }

    void cancelledRunHearsNothing()
    {
        std::function<void(Status)> microphoneAnswer;
        holdMicrophone(&microphoneAnswer);
        ManualClock clock;
        KTDetectRun run;
        QSignalSpy finished(&run, &KTDetectRun::rowFinished);
        QVERIFY(run.start());
        // After two steps the network row has finished and the microphone row is holding its
        // answer.
        clock.advance(2 * KTDetectRun::kStepMs);
        QTRY_VERIFY(microphoneAnswer);
        QCOMPARE(finished.size(), 1);
        // Cancelling while the microphone row is pending means a late answer and further clock
        // time must finish no row.
        run.cancel();
        microphoneAnswer(Status::Granted);
        clock.advance(4 * KTDetectRun::kStepMs);
        QVERIFY(hvtest::waitPastTimers(0));
        QCOMPARE(finished.size(), 1);
        QVERIFY(!run.isRunning());
    }
};

HV_TEST_MAIN(TestDetectRun)
#include "tst_detectrun.moc"
