#include "platform/KTCaptureAccess.h"

#include <QAudioDevice>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <memory>
#include <optional>

using Status = KTCaptureAccess::Status;
using Device = KTCaptureAccess::Device;
using Pane = KTCaptureAccess::Pane;

Q_DECLARE_METATYPE(KTCaptureAccess::Status)
Q_DECLARE_METATYPE(KTCaptureAccess::Pane)

namespace {

// Runs after everything already queued on the main event loop, so an answer that was handed
// over before has been delivered (or dropped) by then.
void drainMainQueue()
{
    bool drained = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&drained] { drained = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(drained);
}

} // namespace

class TestCaptureAccess : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        KTCaptureAccess::setProberForTesting({});
        KTCaptureAccess::setLauncherForTesting({});
        KTCaptureAccess::setTimeoutForTesting(5000);
    }

    // Against the test machine's sound server: a null microphone that opens, and no camera.
    void realDevices()
    {
        QVERIFY2(!QMediaDevices::audioInputs().isEmpty(), "the test fixture provides a null microphone");
        std::optional<Status> microphone;
        QObject context;
        KTCaptureAccess::requestStatus(Device::Microphone, &context, [&](Status s) { microphone = s; });
        QTRY_VERIFY_WITH_TIMEOUT(microphone.has_value(), 10000);
        QCOMPARE(*microphone, Status::Granted);

        if (!QMediaDevices::videoInputs().isEmpty())
            QSKIP("this machine has a camera");
        std::optional<Status> camera;
        KTCaptureAccess::requestStatus(Device::Camera, &context, [&](Status s) { camera = s; });
        QTRY_VERIFY(camera.has_value());
        QCOMPARE(*camera, Status::NotDetermined);
    }

    void answers_data()
    {
        QTest::addColumn<QString>("how"); // "now", "thread", "never", "twice"
        QTest::addColumn<Status>("given");
        QTest::addColumn<Status>("expected");
        QTest::newRow("opens") << "now" << Status::Granted << Status::Granted;
        QTest::newRow("will not open") << "now" << Status::Denied << Status::Denied;
        QTest::newRow("no device") << "now" << Status::NotDetermined << Status::NotDetermined;
        QTest::newRow("answer from a worker thread") << "thread" << Status::Granted << Status::Granted;
        QTest::newRow("never answers: denied at the bound") << "never" << Status::Granted << Status::Denied;
        QTest::newRow("answers twice: the first counts") << "twice" << Status::Granted << Status::Granted;
    }

    void answers()
    {
        QFETCH(QString, how);
        QFETCH(Status, given);
        QFETCH(Status, expected);
        KTCaptureAccess::setTimeoutForTesting(200);
        std::unique_ptr<QThread> worker;
        KTCaptureAccess::setProberForTesting([&](Device, std::function<void(Status)> answer) {
            if (how == QLatin1String("now")) {
                answer(given);
            } else if (how == QLatin1String("twice")) {
                answer(given);
                answer(Status::Denied);
            } else if (how == QLatin1String("thread")) {
                worker.reset(QThread::create([answer, given] { answer(given); }));
                worker->start();
            }
        });
        QObject context;
        QList<Status> got;
        QThread *mainThread = QThread::currentThread();
        bool onMainThread = true;
        KTCaptureAccess::requestStatus(Device::Camera, &context, [&](Status s) {
            onMainThread = onMainThread && QThread::currentThread() == mainThread;
            got << s;
        });
        // Never answered in the caller's own turn of the event loop.
        QVERIFY(got.isEmpty());
        QTRY_COMPARE(got.size(), 1);
        QCOMPARE(got.first(), expected);
        QVERIFY(onMainThread);
        if (worker)
            QVERIFY(worker->wait(5000));
        // Neither a second answer nor the time bound answers again.
        drainMainQueue();
        QCOMPARE(got.size(), 1);
    }

    void goneCallerIsNeverCalled()
    {
        KTCaptureAccess::setTimeoutForTesting(200);
        std::function<void(Status)> pendingAnswer;
        KTCaptureAccess::setProberForTesting([&](Device, std::function<void(Status)> answer) { pendingAnswer = answer; });
        auto context = std::make_unique<QObject>();
        bool called = false;
        KTCaptureAccess::requestStatus(Device::Microphone, context.get(), [&](Status) { called = true; });
        QVERIFY(pendingAnswer);
        context.reset();
        pendingAnswer(Status::Granted);
        drainMainQueue();
        QVERIFY(!called);

        // Nor by the time bound of a request whose caller left.
        auto second = std::make_unique<QObject>();
        KTCaptureAccess::requestStatus(Device::Camera, second.get(), [&](Status) { called = true; });
        QSignalSpy destroyed(second.get(), &QObject::destroyed);
        second.reset();
        QObject witness;
        bool boundPassed = false;
        QTimer::singleShot(KTCaptureAccess::timeoutMs() + 50, &witness, [&] { boundPassed = true; });
        QTRY_VERIFY(boundPassed);
        drainMainQueue();
        QVERIFY(!called);
    }

    void bothDevicesAnswerOnce()
    {
        KTCaptureAccess::setProberForTesting([](Device device, std::function<void(Status)> answer) {
            answer(device == Device::Camera ? Status::Denied : Status::Granted);
        });
        QObject context;
        int calls = 0;
        Status camera = Status::NotDetermined;
        Status microphone = Status::NotDetermined;
        KTCaptureAccess::requestStatuses(&context, [&](Status c, Status m) {
            ++calls;
            camera = c;
            microphone = m;
        });
        QTRY_COMPARE(calls, 1);
        QCOMPARE(camera, Status::Denied);
        QCOMPARE(microphone, Status::Granted);
        drainMainQueue();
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
        QTest::newRow("Ubuntu's GNOME list") << Pane::Camera << "ubuntu:GNOME" << true << QStringList{"camera"};
        QTest::newRow("GNOME, settings not installed") << Pane::Camera << "GNOME" << false << QStringList{};
        QTest::newRow("KDE") << Pane::Microphone << "KDE" << true << QStringList{};
        QTest::newRow("no desktop") << Pane::Sound << "" << true << QStringList{};
        QTest::newRow("name only containing GNOME") << Pane::Sound << "NotGNOMEAtAll" << true << QStringList{};
    }

    void settingsCommand()
    {
        QFETCH(Pane, pane);
        QFETCH(QString, desktop);
        QFETCH(bool, installed);
        QFETCH(QStringList, arguments);
        const auto command = KTCaptureAccess::settingsCommand(pane, desktop, [installed](const QString &name) {
            return installed ? QStringLiteral("/usr/bin/") + name : QString();
        });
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
        KTCaptureAccess::setLauncherForTesting([&](const KTCaptureAccess::Command &) { return launched = true; });
        QVERIFY(!KTCaptureAccess::openSettings(Pane::Camera));
        QVERIFY(!launched);
    }
};

QTEST_MAIN(TestCaptureAccess)
#include "tst_captureaccess.moc"
