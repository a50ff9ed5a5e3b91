/*
 * Tests for KTCaptureAccess. It judges the status of the camera and microphone from a Sources set:
 * the cameras and microphones offered, the device folder, and a rights check per node. It also
 * delivers that status asynchronously to a context object, and picks the settings command for a
 * desktop. The CaptureMachine fixture builds the Sources from nodes that the test itself makes.
 * Test hooks replace the sources, the prober and the launcher, and cleanup resets all three so
 * that every test starts from the real machine.
 */
#include "CaptureMachine.h"
#include "platform/KTCaptureAccess.h"

#include <QAudioDevice>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QTest>
#include <QThread>
#include <memory>
#include <optional>
#include <unistd.h>

using Status = KTCaptureAccess::Status;
using Device = KTCaptureAccess::Device;
using Pane = KTCaptureAccess::Pane;

// Status and Pane are used as QFETCH columns, which needs them registered as metatypes.
Q_DECLARE_METATYPE(KTCaptureAccess::Status)
Q_DECLARE_METATYPE(KTCaptureAccess::Pane)

namespace {

// Runs after everything already queued on the main event loop, so an answer that was handed
// over before has been delivered (or dropped) by then.
void drainMainQueue()
{
    bool drained = false;
    // A queued call runs after events queued earlier; QTRY_VERIFY spins the event loop until it
    // has run.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&drained] { drained = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(drained);
}

// The answer of a request against the computer installed for tests.
std::optional<Status> requested(Device device)
{
    // The context lives until the function returns, so an answer that arrives while waiting is
    // delivered.
    QObject context;
    std::optional<Status> status;
    KTCaptureAccess::requestStatus(device, &context, [&](Status s) { status = s; });
    // qWaitFor's default of 5 s. No answer gives nullopt, which then fails the caller's comparison
    // with make_optional.
    if (!QTest::qWaitFor([&] { return status.has_value(); }))
        return std::nullopt;
    return status;
}

} // namespace

class TestCaptureAccess : public QObject {
    Q_OBJECT

private slots:
    // Every hook is reset, so one test's prober, launcher or sources never reach the next.
    void cleanup()
    {
        KTCaptureAccess::setProberForTesting({});
        KTCaptureAccess::setLauncherForTesting({});
        KTCaptureAccess::setSourcesForTesting(std::nullopt);
    }

    // Against the test machine's sound server: a null microphone, and no camera.
    void realDevices()
    {
        QVERIFY2(!QMediaDevices::audioInputs().isEmpty(), "the test fixture provides a null microphone");
        std::optional<Status> microphone;
        QObject context;
        KTCaptureAccess::requestStatus(Device::Microphone, &context, [&](Status s) { microphone = s; });
        QTRY_VERIFY(microphone.has_value());
        // The fixture's null microphone is reported as granted.
        QCOMPARE(*microphone, Status::Granted);

        // Device files are only listed with QDir::System; either a listed camera or a video* node
        // means a real camera.
        if (!QMediaDevices::videoInputs().isEmpty() || !QDir(QStringLiteral("/dev")).entryList({"video*"}, QDir::System).isEmpty())
            QSKIP("this machine has a camera");
        std::optional<Status> camera;
        KTCaptureAccess::requestStatus(Device::Camera, &context, [&](Status s) { camera = s; });
        QTRY_VERIFY(camera.has_value());
        // No camera gives NotDetermined, not Denied.
        QCOMPARE(*camera, Status::NotDetermined);
    }

    // Which camera the classroom, the device test and the question page hear about. The
    // judgement never opens a node: a held one would make it wait for ever.
    void cameraVerdict_data()
    {
        QTest::addColumn<QStringList>("offered"); // by the media layer, default first
        QTest::addColumn<QStringList>("nodes");   // in the device folder, with our rights
        QTest::addColumn<Status>("expected");
        QTest::newRow("no camera") << QStringList{} << QStringList{} << Status::NotDetermined;
        QTest::newRow("camera free") << QStringList{"video0"} << QStringList{"video0=usable", "video1=usable"}
                                     << Status::Granted;
        QTest::newRow("camera held by our own call or another program")
            << QStringList{"video0"} << QStringList{"video0=held", "video1=usable"} << Status::Granted;
        QTest::newRow("camera offered, no rights to it")
            << QStringList{"video0"} << QStringList{"video0=none"} << Status::Denied;
        QTest::newRow("camera left out by the media layer, no rights to it")
            << QStringList{} << QStringList{"video0=none", "video1=none"} << Status::Denied;
        QTest::newRow("nodes of no camera the media layer offers")
            << QStringList{} << QStringList{"video10=usable", "video11=none"} << Status::NotDetermined;
        QTest::newRow("camera reached without a device node")
            << QStringList{"pipewire-camera-42"} << QStringList{} << Status::Granted;
        QTest::newRow("default camera without rights, another one usable")
            << QStringList{"video2", "video0"} << QStringList{"video0=usable", "video2=none"} << Status::Denied;
        QTest::newRow("default camera held, another one without rights")
            << QStringList{"video0", "video2"} << QStringList{"video0=held", "video2=none"} << Status::Granted;
        QTest::newRow("other files of the device folder")
            << QStringList{} << QStringList{"video=none", "videodev=none", "vbi0=none", "video0p=none"}
            << Status::NotDetermined;
    }

    void cameraVerdict()
    {
        QFETCH(QStringList, offered);
        QFETCH(QStringList, nodes);
        QFETCH(Status, expected);
        // The machine is local; its destructor clears the sources hook again.
        CaptureMachine machine;
        QVERIFY(machine.addNodes(nodes));
        machine.offerCameras(offered);
        machine.offerMicrophones({QStringLiteral("microphone")});
        // Judged directly, then through requestStatus once installed: both paths must agree.
        QCOMPARE(KTCaptureAccess::judge(Device::Camera, machine.sources()), expected);
        machine.install();
        QCOMPARE(requested(Device::Camera), std::make_optional(expected));
    }

    // The sound server lists the same sources for every program: a microphone is there or
    // not, never refused to us alone.
    void microphoneVerdict_data()
    {
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<Status>("expected");
        QTest::newRow("no source") << QStringList{} << Status::NotDetermined;
        QTest::newRow("one source") << QStringList{"microphone"} << Status::Granted;
        QTest::newRow("two sources") << QStringList{"headset", "microphone"} << Status::Granted;
    }

    void microphoneVerdict()
    {
        QFETCH(QStringList, offered);
        QFETCH(Status, expected);
        CaptureMachine machine;
        // Cameras and their rights have nothing to do with the microphone.
        QVERIFY(machine.addNode(QStringLiteral("video0"), CaptureMachine::Node::NoRights));
        machine.offerMicrophones(offered);
        QCOMPARE(KTCaptureAccess::judge(Device::Microphone, machine.sources()), expected);
        machine.install();
        QCOMPARE(requested(Device::Microphone), std::make_optional(expected));
    }

    // This computer's own rights check, on nodes the test makes.
    void machineRights()
    {
        CaptureMachine machine;
        QVERIFY(machine.addNode(QStringLiteral("video0"), CaptureMachine::Node::Usable));
        QVERIFY(machine.addNode(QStringLiteral("video1"), CaptureMachine::Node::Held));
        // The real rights check, applied to the test's own nodes.
        KTCaptureAccess::Sources sources = KTCaptureAccess::machineSources();
        QVERIFY(sources.mayUse(machine.node(QStringLiteral("video0"))));
        // A path that does not exist is not usable.
        QVERIFY(!sources.mayUse(machine.node(QStringLiteral("video7"))));
        // A held camera is judged from its rights alone; opening the pipe would never return.
        QVERIFY(sources.mayUse(machine.node(QStringLiteral("video1"))));
        // The real check, with a camera list holding only the held node.
        sources.cameras = [&machine] { return QStringList{machine.node(QStringLiteral("video1"))}; };
        QCOMPARE(KTCaptureAccess::judge(Device::Camera, sources), Status::Granted);
        // Root is not bound by permission bits, so this check runs only for other users.
        if (::geteuid() != 0) {
            // With the owner's read permission alone, the node no longer counts as usable.
            QVERIFY(QFile::setPermissions(machine.node(QStringLiteral("video0")), QFile::ReadOwner));
            QVERIFY(!sources.mayUse(machine.node(QStringLiteral("video0"))));
        }
    }

    void answers_data()
    {
        QTest::addColumn<QString>("how"); // "now", "thread", "twice"
        QTest::addColumn<Status>("given");
        QTest::addColumn<Status>("expected");
        QTest::newRow("granted") << "now" << Status::Granted << Status::Granted;
        QTest::newRow("denied") << "now" << Status::Denied << Status::Denied;
        QTest::newRow("no device") << "now" << Status::NotDetermined << Status::NotDetermined;
        QTest::newRow("answer from a worker thread") << "thread" << Status::Granted << Status::Granted;
        QTest::newRow("answers twice: the first counts") << "twice" << Status::Granted << Status::Granted;
    }

    void answers()
    {
        QFETCH(QString, how);
        QFETCH(Status, given);
        QFETCH(Status, expected);
        std::unique_ptr<QThread> worker;
        // The prober answers at once, twice in a row, or from a worker thread, depending on the
        // row.
        KTCaptureAccess::setProberForTesting([&](Device, std::function<void(Status)> answer) {
            if (how == QLatin1String("now")) {
                answer(given);
            } else if (how == QLatin1String("twice")) {
                answer(given);
                answer(Status::Denied);
            } else if (how == QLatin1String("thread")) {
                // The answer function is copied into the thread; the worker is kept so that it can
                // be waited for at the end.
                worker.reset(QThread::create([answer, given] { answer(given); }));
                worker->start();
            }
        });
        QObject context;
        QList<Status> got;
        QThread *mainThread = QThread::currentThread();
        bool onMainThread = true;
        KTCaptureAccess::requestStatus(Device::Camera, &context, [&](Status s) {
            // Stays true only if every delivery ran on the main thread.
            onMainThread = onMainThread && QThread::currentThread() == mainThread;
            got << s;
        });
        // Never answered in the caller's own turn of the event loop.
        QVERIFY(got.isEmpty());
        QTRY_COMPARE(got.size(), 1);
        QCOMPARE(got.first(), expected);
        // Delivered on the main thread even when the answer came from the worker.
        QVERIFY(onMainThread);
        // Waited for, so that the QThread is not destroyed while it is still running.
        if (worker)
            QVERIFY(worker->wait(5000));
        // A second answer is not heard.
        drainMainQueue();
        // After draining, the "twice" row still has only the first answer.
        QCOMPARE(got.size(), 1);
    }

    void goneCallerIsNeverCalled()
    {
        std::function<void(Status)> pendingAnswer;
        // The prober keeps the answer function instead of calling it, so the answer can be given
        // later.
        KTCaptureAccess::setProberForTesting([&](Device, std::function<void(Status)> answer) { pendingAnswer = answer; });
        auto context = std::make_unique<QObject>();
        bool called = false;
        KTCaptureAccess::requestStatus(Device::Microphone, context.get(), [&](Status) { called = true; });
        // The prober was called within requestStatus itself.
        QVERIFY(pendingAnswer);
        context.reset();
        // Answered only after the context has been destroyed.
        pendingAnswer(Status::Granted);
        drainMainQueue();
        QVERIFY(!called);
    }

    void bothDevicesAnswerOnce()
    {
        KTCaptureAccess::setProberForTesting([](Device device, std::function<void(Status)> answer) {
            // Different values per device, so swapped arguments would show.
            answer(device == Device::Camera ? Status::Denied : Status::Granted);
        });
        QObject context;
        int calls = 0;
        Status camera = Status::NotDetermined;
        Status microphone = Status::NotDetermined;
        // One call-back carries both answers.
        KTCaptureAccess::requestStatuses(&context, [&](Status c, Status m) {
            ++calls;
            camera = c;
            microphone = m;
        });
        QTRY_COMPARE(calls, 1);
        QCOMPARE(camera, Status::Denied);
        QCOMPARE(microphone, Status::Granted);
        drainMainQueue();
        // Still a single call after everything queued has run.
        QCOMPARE(calls, 1);
    }

    void settingsCommand_data()
    {
        QTest::addColumn<Pane>("pane");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QStringList>("arguments"); // empty: no page
        QTest::newRow("GNOME camera") << Pane::Camera << "GNOME" << true << QStringList{"camera"};
        QTest::newRow("GNOME microphone") << Pane::Microphone << "GNOME" << true << QStringList{"microphone"};
        QTest::newRow("GNOME sound") << Pane::Sound << "GNOME" << true << QStringList{"sound"};
        // A colon-separated desktop list that contains GNOME counts.
        QTest::newRow("Ubuntu's GNOME list") << Pane::Camera << "ubuntu:GNOME" << true << QStringList{"camera"};
        QTest::newRow("GNOME, settings not installed") << Pane::Camera << "GNOME" << false << QStringList{};
        QTest::newRow("KDE") << Pane::Microphone << "KDE" << true << QStringList{};
        QTest::newRow("no desktop") << Pane::Sound << "" << true << QStringList{};
        // GNOME merely inside a longer name does not count.
        QTest::newRow("name only containing GNOME") << Pane::Sound << "NotGNOMEAtAll" << true << QStringList{};
    }

    void settingsCommand()
    {
        QFETCH(Pane, pane);
        QFETCH(QString, desktop);
        QFETCH(bool, installed);
        QFETCH(QStringList, arguments);
        // Stands in for a program lookup: /usr/bin/<name> when installed, an empty string when not
        // found.
        const auto command = KTCaptureAccess::settingsCommand(pane, desktop, [installed](const QString &name) {
            return installed ? QStringLiteral("/usr/bin/") + name : QString();
        });
        // No command is returned exactly when no arguments are expected.
        QCOMPARE(command.has_value(), !arguments.isEmpty());
        if (command) {
            QCOMPARE(command->program, QStringLiteral("/usr/bin/gnome-control-center"));
            QCOMPARE(command->arguments, arguments);
        }
    }

    // The test environment names no desktop: the caller hears that there is no page, and
    // nothing is started.
    void openSettingsWithoutDesktopPages()
    {
        bool launched = false;
        // The assignment yields true, so the launcher reports success and marks that it ran.
        KTCaptureAccess::setLauncherForTesting([&](const KTCaptureAccess::Command &) { return launched = true; });
        QVERIFY(!KTCaptureAccess::openSettings(Pane::Camera));
        QVERIFY(!launched);
    }
};

QTEST_MAIN(TestCaptureAccess)
#include "tst_captureaccess.moc"
