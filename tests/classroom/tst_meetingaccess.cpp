#include "../materials/MaterialsFixture.h"
#include "../platform/CaptureMachine.h"
#include "HvTest.h"
#include "classroom/KTMeetingViewController.h"
#include "shell/KTBundle.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QtTest>

using Status = KTCaptureAccess::Status;
using Device = KTCaptureAccess::Device;

Q_DECLARE_METATYPE(KTCaptureAccess::Status)

// The camera and microphone alert of the classroom, shown when the class appears.
class TestMeetingAccess : public QObject {
    Q_OBJECT

    // Without a lesson: only its access check is looked at.
    KTMeetingViewController *screen = nullptr;
    // The current window, where toasts show.
    MainWindowHost m_host;

    // The alert's informative text once the check has answered; empty when none came.
    QString alertAfterCheck()
    {
        screen->checkCaptureAccess();
        // Answers come in the order asked, so the screen's has come once this one has.
        bool answered = false;
        KTCaptureAccess::requestStatuses(screen, [&](Status, Status) { answered = true; });
        if (!QTest::qWaitFor([&] { return answered; }))
            return QStringLiteral("no answer");
        return screen->captureAlert() ? screen->captureAlert()->informativeText() : QString();
    }

private slots:
    void initTestCase() { QVERIFY(m_host.start()); }
    void cleanupTestCase() { m_host.stop(); }

    void init()
    {
        screen = KTBaseViewController::create<KTMeetingViewController>();
        screen->view();
    }

    void cleanup()
    {
        delete screen;
        screen = nullptr;
        KTCaptureAccess::setProberForTesting({});
        KTCaptureAccess::setSourcesForTesting(std::nullopt);
    }

    // The alert for each pair of statuses.
    void alertByStatus_data()
    {
        QTest::addColumn<Status>("camera");
        QTest::addColumn<Status>("microphone");
        QTest::addColumn<QString>("key"); // empty: no alert
        QTest::newRow("both refused") << Status::Denied << Status::Denied << "VIDEO_AUDIO_AUTHORIZE_INFO";
        QTest::newRow("camera refused") << Status::Denied << Status::Granted << "VIDEO_AUTHORIZE_INFO";
        QTest::newRow("camera refused, no microphone") << Status::Denied << Status::NotDetermined << "VIDEO_AUTHORIZE_INFO";
        QTest::newRow("microphone refused") << Status::Granted << Status::Denied << "AUDIO_AUTHORIZE_INFO";
        QTest::newRow("no camera, microphone refused") << Status::NotDetermined << Status::Denied << "AUDIO_AUTHORIZE_INFO";
        QTest::newRow("both usable") << Status::Granted << Status::Granted << "";
        QTest::newRow("no devices") << Status::NotDetermined << Status::NotDetermined << "";
    }

    void alertByStatus()
    {
        QFETCH(Status, camera);
        QFETCH(Status, microphone);
        QFETCH(QString, key);
        KTCaptureAccess::setProberForTesting([=](Device device, std::function<void(Status)> answer) {
            answer(device == Device::Camera ? camera : microphone);
        });
        QCOMPARE(alertAfterCheck(), key.isEmpty() ? QString() : KTLocalizedString(key));
    }

    // The alert for the computer's devices: a camera that the class's own call (or another
    // program) holds is no reason for it.
    void alertByDevices_data()
    {
        QTest::addColumn<QStringList>("cameras"); // offered by the media layer
        QTest::addColumn<QStringList>("nodes");   // device nodes with our rights
        QTest::addColumn<QStringList>("microphones");
        QTest::addColumn<QString>("key");
        const QStringList microphone{"microphone"};
        QTest::newRow("camera held by the call") << QStringList{"video0"} << QStringList{"video0=held"} << microphone << "";
        QTest::newRow("camera held, no microphone") << QStringList{"video0"} << QStringList{"video0=held"} << QStringList{}
                                                    << "";
        QTest::newRow("camera free") << QStringList{"video0"} << QStringList{"video0=usable"} << microphone << "";
        QTest::newRow("no camera, no microphone") << QStringList{} << QStringList{} << QStringList{} << "";
        QTest::newRow("no rights to the camera") << QStringList{"video0"} << QStringList{"video0=none"} << microphone
                                                 << "VIDEO_AUTHORIZE_INFO";
        QTest::newRow("camera left out for want of rights")
            << QStringList{} << QStringList{"video0=none"} << microphone << "VIDEO_AUTHORIZE_INFO";
    }

    void alertByDevices()
    {
        QFETCH(QStringList, cameras);
        QFETCH(QStringList, nodes);
        QFETCH(QStringList, microphones);
        QFETCH(QString, key);
        CaptureMachine machine;
        QVERIFY(machine.addNodes(nodes));
        machine.offerCameras(cameras);
        machine.offerMicrophones(microphones);
        machine.install();
        QCOMPARE(alertAfterCheck(), key.isEmpty() ? QString() : KTLocalizedString(key));
    }

    // The alert's open button leads to the desktop's page for the device it is about; a
    // desktop without such a page (or without its settings program) gets the words of what
    // to check instead, so the press is never met by nothing.
    void openButton_data()
    {
        QTest::addColumn<Status>("camera");
        QTest::addColumn<Status>("microphone");
        QTest::addColumn<QByteArray>("desktop");
        QTest::addColumn<bool>("settingsInstalled");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QStringList>("launched"); // arguments of the settings program
        QTest::addColumn<QString>("tip");          // key of the toast; empty: none
        const QStringList none;
        QTest::newRow("camera, GNOME") << Status::Denied << Status::Granted << QByteArray("GNOME") << true << true
                                       << QStringList{"camera"} << "";
        QTest::newRow("both, GNOME") << Status::Denied << Status::Denied << QByteArray("GNOME") << true << true
                                     << QStringList{"camera"} << "";
        QTest::newRow("microphone, GNOME") << Status::Granted << Status::Denied << QByteArray("GNOME") << true << true
                                           << QStringList{"microphone"} << "";
        QTest::newRow("camera, GNOME without its settings") << Status::Denied << Status::Granted << QByteArray("GNOME")
                                                            << false << true << none << "CAMERA_SETTINGS_TIP";
        QTest::newRow("camera, another desktop") << Status::Denied << Status::Granted << QByteArray("XFCE") << true
                                                 << true << none << "CAMERA_SETTINGS_TIP";
        QTest::newRow("both, another desktop") << Status::Denied << Status::Denied << QByteArray("XFCE") << true << true
                                               << none << "CAMERA_SETTINGS_TIP";
        QTest::newRow("microphone, no desktop") << Status::Granted << Status::Denied << QByteArray() << true << true
                                                << none << "MICROPHONE_SETTINGS_TIP";
        QTest::newRow("cancel") << Status::Denied << Status::Granted << QByteArray("XFCE") << true << false << none << "";
    }

    void openButton()
    {
        QFETCH(Status, camera);
        QFETCH(Status, microphone);
        QFETCH(QByteArray, desktop);
        QFETCH(bool, settingsInstalled);
        QFETCH(bool, open);
        QFETCH(QStringList, launched);
        QFETCH(QString, tip);
        SettingsDesktop settings(desktop, settingsInstalled);
        KTCaptureAccess::setProberForTesting([=](Device device, std::function<void(Status)> answer) {
            answer(device == Device::Camera ? camera : microphone);
        });
        m_host.takeToasts();

        QVERIFY(!alertAfterCheck().isEmpty());
        QPointer<QMessageBox> alert = screen->captureAlert();
        const QString choice = KTLocalizedString(open ? QStringLiteral("TO_OPEN") : QStringLiteral("TO_CANCEL"));
        for (QAbstractButton *button : alert->buttons()) {
            if (button->text() == choice)
                QTest::mouseClick(button, Qt::LeftButton);
        }
        QTRY_VERIFY(!alert);

        QCOMPARE(settings.started().size(), launched.isEmpty() ? 0 : 1);
        if (!launched.isEmpty())
            QCOMPARE(settings.started().constFirst().arguments, launched);
        QCOMPARE(m_host.takeToasts(), tip.isEmpty() ? QStringList() : QStringList{KTLocalizedString(tip)});
    }
};

HV_TEST_MAIN(TestMeetingAccess)
#include "tst_meetingaccess.moc"
