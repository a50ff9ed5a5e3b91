/*
 * Tests the device test screen, which the timetable's screen factory builds, on a shared window
 * host. A ManualClock that each test advances by hand drives the first-run delay and every row
 * step. init installs a prober that grants the microphone, leaves the camera undetermined and can
 * hold the microphone's answer, and it forces the network to read as unreachable. The tests then
 * step the clock and check each row's icon, spinner, mark and failure element. cleanup pops back
 * to the root and removes every override, so no test sees another's prober or reachability.
 */
#include "../materials/MaterialsFixture.h"
#include "../platform/CaptureMachine.h"
#include "DeviceFixture.h"
#include "devicetest/KTDetectViewController.h"
#include "shell/KTBundle.h"
#include "shell/views/KTFitImageView.h"
#include "shell/views/KTSpinnerView.h"
#include "timetable/KTLessonScreenFactory.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using Row = KTDetectRun::Row;
using Status = KTCaptureAccess::Status;
using Device = KTCaptureAccess::Device;

namespace {

// Indexed by the integer value of each Row, so the order here follows Row's. The waiting icon is
// this name plus "_Gray", and the finished icon is the bare name.
const char *const kRowNames[] = {"Network", "Microphone", "Speaker", "Camera"};

} // namespace

// The device test screen: opened by the timetable's button, its rows through a run, retest,
// repair, and leaving while a run goes on.
class TestDetectScreen : public QObject {
    Q_OBJECT
    MainWindowHost m_host;
    // Holds the microphone's answer callback while m_holdMicrophone is set, so a test decides
    // when, and whether, the prober replies.
    std::function<void(Status)> m_microphoneAnswer;
    // Reset to false by init, so only a test that sets it holds the microphone.
    bool m_holdMicrophone = false;

    // qobject_cast yields null when the factory returns nothing or another type. Only a non-null
    // screen is pushed, and callers must check the result.
    KTDetectViewController *open()
    {
        KTLessonScreenFactory factory;
        auto *screen = qobject_cast<KTDetectViewController *>(factory.makeDeviceTestScreen());
        if (screen)
            m_host.push(screen);
        return screen;
    }

    // Opens the screen and lets its first run end; none when either fails.
    KTDetectViewController *openAndRun(ManualClock &clock)
    {
        KTDetectViewController *screen = open();
        if (!screen)
            return nullptr;
        // The spy is made before the clock moves, so a finish fired during advance() is still
        // counted.
        QSignalSpy ended(screen->detectRun(), &KTDetectRun::runFinished);
        // The first run starts at kFirstRunDelayMs, and each of the four rows takes one kStepMs.
        // Advancing by the delay plus four steps therefore covers a whole run.
        clock.advance(KTDetectViewController::kFirstRunDelayMs + 4 * KTDetectRun::kStepMs);
        // Waits up to ten seconds of real time for the single finish signal. On timeout it returns
        // null, which callers turn into a failed QVERIFY.
        return QTest::qWaitFor([&] { return ended.size() == 1; }, 10000) ? screen : nullptr;
    }

    // Every row waiting: grey icon, spinner still, no mark, no failure element.
    static void verifyWaiting(KTDetectViewController *screen)
    {
        for (int i = 0; i < KTDetectRun::kRowCount; ++i) {
            const Row row = Row(i);
            QCOMPARE(screen->iconView(row)->imageName(), QString::fromLatin1(kRowNames[i]) + QStringLiteral("_Gray"));
            QVERIFY(screen->spinner(row)->isVisible());
            QVERIFY(!screen->spinner(row)->isAnimating());
            QVERIFY(!screen->statusImageView(row)->isVisible());
            QVERIFY(!screen->failureView(row)->isVisible());
        }
        // The retest button stays disabled while any row waits.
        QVERIFY(!screen->retestBtn()->isEnabled());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_host.start());
        // Makes the factory's makeDeviceTestScreen build this controller. cleanupTestCase undoes
        // this by registering an empty entry.
        KTDetectViewController::registerWithTimetable();
    }

    void cleanupTestCase()
    {
        KTLessonScreenFactory::registerScreen(KTLessonScreenFactory::Screen::DeviceTest, {});
        m_host.stop();
    }

    void init()
    {
        m_holdMicrophone = false;
        m_microphoneAnswer = {};
        // Forces the network to read as unreachable, which is why the network row fails in
        // runFillsTheRows. cleanup passes nullopt to restore the real check.
        KTReachability::sharedInstance().setOverride(false);
        // Every device except a held microphone is answered at once. The camera gets
        // NotDetermined, so its row fails and offers the TO_OPEN repair, while the rest are
        // Granted.
        KTCaptureAccess::setProberForTesting([this](Device device, std::function<void(Status)> answer) {
            if (device == Device::Microphone && m_holdMicrophone)
                m_microphoneAnswer = answer;
            else
                answer(device == Device::Camera ? Status::NotDetermined : Status::Granted);
        });
    }

    void cleanup()
    {
        m_host.popToRoot();
        m_host.takeToasts();
        // nullopt drops the override that init set.
        KTReachability::sharedInstance().setOverride(std::nullopt);
        // An empty prober lets later tests, and deviceRows, use the real probing.
        KTCaptureAccess::setProberForTesting({});
    }

    void runFillsTheRows()
    {
        FakeSoundTools tools;
        // The volume reads 100% but muted, so the speaker row fails and shows TURN_ON_VOLUME.
        QVERIFY(tools.installPactl("Volume: front-left: 65536 / 100%% / 0.00 dB\\n", "Mute: yes\\n"));
        ManualClock clock;
        KTDetectViewController *screen = open();
        QVERIFY(screen);
        QSignalSpy started(screen->detectRun(), &KTDetectRun::runStarted);
        verifyWaiting(screen);

        // One millisecond short of the delay nothing has started. The single millisecond after it
        // starts the run, which checks the boundary exactly.
        clock.advance(KTDetectViewController::kFirstRunDelayMs - 1);
        QCOMPARE(started.size(), 0);
        clock.advance(1);
        QCOMPARE(started.size(), 1);
        // Starting a run alone shows no result: every row still waits until a step passes.
        verifyWaiting(screen);

        // Created after the start, so it counts only finishes from this point on.
        QSignalSpy ended(screen->detectRun(), &KTDetectRun::runFinished);
        clock.advance(4 * KTDetectRun::kStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
        // Network down, microphone there, speaker muted, no camera.
        const bool passed[] = {false, true, false, false};
        for (int i = 0; i < KTDetectRun::kRowCount; ++i) {
            const Row row = Row(i);
            QCOMPARE(screen->iconView(row)->imageName(), QString::fromLatin1(kRowNames[i]));
            QVERIFY(!screen->spinner(row)->isVisible());
            QVERIFY(!screen->spinner(row)->isAnimating());
            QVERIFY(screen->statusImageView(row)->isVisible());
            QCOMPARE(screen->statusImageView(row)->imageName(),
                     passed[i] ? QStringLiteral("Work_SerialRight") : QStringLiteral("Work_SerialWrong"));
            QCOMPARE(screen->failureView(row)->isVisible(), !passed[i]);
        }
        QCOMPARE(screen->txtNetworkInfo()->text(), KTLocalizedString(QStringLiteral("PLEASE_CHECK_NETWORK")));
        QCOMPARE(screen->txtSpeakerInfo()->text(), KTLocalizedString(QStringLiteral("TURN_ON_VOLUME")));
        // An undetermined camera offers TO_OPEN rather than a message.
        QCOMPARE(screen->repairCameraBtn()->text(), KTLocalizedString(QStringLiteral("TO_OPEN")));
        QVERIFY(screen->retestBtn()->isEnabled());

        // Retest: every row waits again before the first new result, and the rows fill one
        // step at a time, with the retest button held until the camera's.
        QTest::mouseClick(screen->retestBtn(), Qt::LeftButton);
        // The click starts the second run at once, with no clock advance, so started reaches 2
        // right away.
        QCOMPARE(started.size(), 2);
        verifyWaiting(screen);
        // One step yields only the first row's result, the network's, which still fails because of
        // the override.
        clock.advance(KTDetectRun::kStepMs);
        QTRY_VERIFY(screen->statusImageView(Row::Network)->isVisible());
        QCOMPARE(screen->statusImageView(Row::Network)->imageName(), QStringLiteral("Work_SerialWrong"));
        for (Row row : {Row::Microphone, Row::Speaker, Row::Camera}) {
            QVERIFY(!screen->statusImageView(row)->isVisible());
            QVERIFY(screen->spinner(row)->isVisible());
            QVERIFY(!screen->spinner(row)->isAnimating());
            QCOMPARE(screen->iconView(row)->imageName(), QString::fromLatin1(kRowNames[int(row)]) + QStringLiteral("_Gray"));
        }
        QVERIFY(!screen->retestBtn()->isEnabled());
        // The three remaining steps finish the microphone, speaker and camera rows and end the
        // run.
        clock.advance(3 * KTDetectRun::kStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 2, 10000);
        QVERIFY(screen->statusImageView(Row::Camera)->isVisible());
        QVERIFY(screen->retestBtn()->isEnabled());
    }

    // The microphone and camera rows against the computer's devices, judged without opening
    // them: a camera in use by the class's call or another program passes and offers no
    // settings page; only a device that is missing or that we lack the rights to fails.
    void deviceRows_data()
    {
        // The media layer, node rights and sound server are faked separately, so each row's
        // judgement can be checked against one missing piece.
        QTest::addColumn<QStringList>("cameras");     // offered by the media layer
        QTest::addColumn<QStringList>("nodes");       // device nodes with our rights
        QTest::addColumn<QStringList>("microphones"); // offered by the sound server
        QTest::addColumn<bool>("cameraPasses");
        QTest::addColumn<bool>("microphonePasses");
        const QStringList microphone{"microphone"};
        QTest::newRow("camera free") << QStringList{"video0"} << QStringList{"video0=usable"} << microphone << true << true;
        QTest::newRow("camera held elsewhere") << QStringList{"video0"} << QStringList{"video0=held"} << microphone << true
                                               << true;
        QTest::newRow("no rights to the camera") << QStringList{"video0"} << QStringList{"video0=none"} << microphone
                                                 << false << true;
        // The media layer offers no camera, but a node exists without rights, and the camera still
        // fails.
        QTest::newRow("camera left out for want of rights")
            << QStringList{} << QStringList{"video0=none"} << microphone << false << true;
        // With no camera node and no microphone both rows fail, which checks that a missing device
        // is told apart from a held one.
        QTest::newRow("no camera, no microphone") << QStringList{} << QStringList{} << QStringList{} << false << false;
    }

    void deviceRows()
    {
        QFETCH(QStringList, cameras);
        QFETCH(QStringList, nodes);
        QFETCH(QStringList, microphones);
        QFETCH(bool, cameraPasses);
        QFETCH(bool, microphonePasses);
        // Removes init's prober so KTCaptureAccess probes the CaptureMachine installed below.
        KTCaptureAccess::setProberForTesting({});
        CaptureMachine machine;
        QVERIFY(machine.addNodes(nodes));
        machine.offerCameras(cameras);
        machine.offerMicrophones(microphones);
        machine.install();
        FakeSoundTools tools;
        ManualClock clock;
        KTDetectViewController *screen = openAndRun(clock);
        QVERIFY(screen);
        // Only these two rows depend on the machine's data, so only they are checked.
        const std::pair<Row, bool> rows[] = {{Row::Microphone, microphonePasses}, {Row::Camera, cameraPasses}};
        for (const auto &[row, passes] : rows) {
            QCOMPARE(screen->statusImageView(row)->imageName(),
                     passes ? QStringLiteral("Work_SerialRight") : QStringLiteral("Work_SerialWrong"));
            QCOMPARE(screen->failureView(row)->isVisible(), !passes);
        }
    }

    // Without a settings page on this desktop the student reads what to check.
    void repairWithoutDesktopPages()
    {
        FakeSoundTools tools;
        ManualClock clock;
        KTDetectViewController *screen = openAndRun(clock);
        QVERIFY(screen);
        // The camera row failed under init's prober, so its repair button shows.
        QVERIFY(screen->repairCameraBtn()->isVisible());
        bool launched = false;
        // The launcher records any launch attempt and reports success.
        KTCaptureAccess::setLauncherForTesting([&](const KTCaptureAccess::Command &) { return launched = true; });
        QTest::mouseClick(screen->repairCameraBtn(), Qt::LeftButton);
        // Removed before the checks, so a failing QVERIFY cannot leave the launcher installed for
        // later tests.
        KTCaptureAccess::setLauncherForTesting({});
        QVERIFY(!launched);
        // With no settings page to launch, the single toast tells the student what to check.
        QCOMPARE(m_host.toasts(), QStringList{KTLocalizedString(QStringLiteral("CAMERA_SETTINGS_TIP"))});
    }

    void leavingBeforeTheFirstRun()
    {
        ManualClock clock;
        QPointer<KTDetectViewController> screen = open();
        QVERIFY(screen);
        QTest::mouseClick(screen->backButton(), Qt::LeftButton);
        // The QPointer turns null once the screen is deleted. A depth of 1 means only the root is
        // left on the stack.
        QTRY_VERIFY(!screen);
        QCOMPARE(m_host.depth(), 1);
        // The delayed start belongs to the screen that is gone: it neither runs nor looks at a
        // device.
        int looked = 0;
        // Installed only after the screen is gone, so any probe counted here could come only from
        // the removed screen's pending start.
        KTCaptureAccess::setProberForTesting([&looked](Device, std::function<void(Status)> answer) {
            ++looked;
            answer(Status::Granted);
        });
        clock.advance(KTDetectViewController::kFirstRunDelayMs + 4 * KTDetectRun::kStepMs);
        QVERIFY(hvtest::waitPastTimers(0));
        // Nothing scheduled on the clock ran, even though the advance passed the first-run delay.
        QCOMPARE(clock.ran(), 0);
        QCOMPARE(looked, 0);
    }

    void leavingDuringARun_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("back arrow") << "back";
        QTest::newRow("OK") << "ok";
    }

    void leavingDuringARun()
    {
        QFETCH(QString, button);
        FakeSoundTools tools;
        // The microphone's answer is kept rather than delivered, so the run stays parked on the
        // microphone row.
        m_holdMicrophone = true;
        ManualClock clock;
        QPointer<KTDetectViewController> screen = open();
        QVERIFY(screen);
        QPointer<KTDetectRun> run = screen->detectRun();
        QSignalSpy finished(run.data(), &KTDetectRun::rowFinished);
        // After two steps the network row has finished and the microphone is being asked, so
        // rowFinished has fired once.
        clock.advance(KTDetectViewController::kFirstRunDelayMs + 2 * KTDetectRun::kStepMs);
        QTRY_VERIFY(m_microphoneAnswer);
        QCOMPARE(finished.size(), 1);

        QTest::mouseClick(button == QLatin1String("ok") ? screen->confirmBtn() : screen->backButton(), Qt::LeftButton);
        // Even while the screen slides out, the answer of the microphone reaches nothing.
        m_microphoneAnswer(Status::Granted);
        // Further steps must not finish any more rows once the screen has been left.
        clock.advance(4 * KTDetectRun::kStepMs);
        QVERIFY(hvtest::waitPastTimers(0));
        QCOMPARE(finished.size(), 1);
        QTRY_VERIFY(!screen);
        // The run object is destroyed along with its screen.
        QVERIFY(!run);
        QCOMPARE(m_host.depth(), 1);
    }
};

HV_TEST_MAIN(TestDetectScreen)
#include "tst_detectscreen.moc"
