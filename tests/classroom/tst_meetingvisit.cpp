#include "../timetable/SchoolFixture.h"
#include "FakeSchool.h"
#include "HvTest.h"
#include "ManualSignalClock.h"
#include "classroom/KTMeetingViewController.h"
#include "classroom/KTSocketHandler.h"
#include "platform/KTCaptureAccess.h"
#include "platform/KTPreferences.h"
#include "platform/KTQuitOnSignal.h"
#include "platform/KTTerminate.h"
#include "shell/AppDelegate.h"
#include "shell/AppMenu.h"
#include "shell/KTBaseWindow.h"
#include "shell/KTMainViewController.h"
#include "shell/KTMainWindowController.h"
#include "shell/KTUserModel.h"
#include "timetable/models/KTCurrentLessonModel.h"

#include <XYLinkSDK/XYLinkSDKScript.h>

#include <QAction>
#include <QtTest>
#include <csignal>

namespace {

constexpr qint64 kPlayerId = 9100077;

// Notes the course-over toast and whether the attendance report had reached the school by then.
struct TimetableStandIn : KTMeetingViewControllerDelegate {
    int toasts = 0;
    int reportsAtToast = -1;
    std::function<int()> reports;
    void toastShowCourseOver() override
    {
        ++toasts;
        reportsAtToast = reports();
    }
};

QString kindOf(const fake::SignalMessage &m)
{
    const QJsonObject json = m.json;
    if (json.size() == 1 && !json.contains(QStringLiteral("event"))) {
        const QString wrapper = json.begin().key();
        const QString event = json.begin().value().toObject().value(QStringLiteral("event")).toString();
        return event.isEmpty() ? wrapper : wrapper + QLatin1Char(' ') + event;
    }
    return json.value(QStringLiteral("event")).toString();
}

} // namespace

// One visit to the running demo class, as the signalling server and the REST service see it.
class TestMeetingVisit : public QObject {
    Q_OBJECT

    SchoolFixture fixture;
    std::shared_ptr<ManualSignalClock> clock;
    TimetableStandIn timetable;
    QPointer<KTMeetingViewController> screen;
    QDateTime now;
    std::unique_ptr<AppDelegate> delegate;

    QStringList kinds(int connection)
    {
        QStringList out;
        for (const fake::SignalMessage &m : fixture.school->signalling().received(connection))
            out << kindOf(m);
        return out;
    }
    int reports() { return fixture.rest().servedCountTo(QString::fromLatin1(KTMeetingViewController::kAttendancePath)); }

private slots:
    // The shown screen looks at the camera and the microphone; the machine's devices answer
    // late under load, and an access alert or a look still under way at the end would then
    // stand in the visit's way.
    void initTestCase()
    {
        KTCaptureAccess::setProberForTesting([](KTCaptureAccess::Device, std::function<void(KTCaptureAccess::Status)> answer) {
            answer(KTCaptureAccess::Status::Granted);
        });
    }
    void cleanupTestCase() { KTCaptureAccess::setProberForTesting({}); }

    void init()
    {
        QVERIFY(fixture.start());
        fixture.school->demoClass().setPace(0);
        clock = std::make_shared<ManualSignalClock>();
        KTSocketHandler::shareInstance()->setTimerSource(clock);
        KTUserModel::sharedInstance().setPlayerId(kPlayerId);
        now = QDateTime::currentDateTime();
        KTCurrentLessonModel &current = KTCurrentLessonModel::sharedInstance();
        current.setLessonId(fake::seed::kLessonRunningInteractive);
        current.setSdudentId(fixture.school->student().id);
        current.setBeginTime(now.addSecs(-600));
        current.setEndTime(now.addSecs(1800));
        current.setIntoClassTime(now.addSecs(-300));
        auto lesson = std::make_shared<KTLessonModel>();
        lesson->setId(fake::seed::kLessonRunningInteractive);
        timetable = {};
        timetable.reports = [this] { return reports(); };
        screen = static_cast<KTMeetingViewController *>(KTMeetingViewController::makeScreen(lesson, &timetable));
        screen->setClock([this] { return now; });
    }
    void cleanup()
    {
        delegate.reset();
        KTTerminate::setTerminatorForTesting({});
        delete screen.data();
        KTSocketHandler::shareInstance()->disconnectServer();
        QTRY_COMPARE(fixture.school->signalling().connectionCount(), 0);
        KTSocketHandler::shareInstance()->setTimerSource(nullptr);
        fixture.school.reset();
    }

    void writeOrderOfOneVisit()
    {
        fake::SignalServer &server = fixture.school->signalling();
        screen->view()->resize(1000, 700);
        screen->view()->show();
        // The join goes first on the wire, the heartbeat follows at once.
        QTRY_VERIFY(kinds(1).size() >= 2);
        QCOMPARE(kinds(1).mid(0, 2), (QStringList{"SignalInit INIT", "Heartbeat"}));
        const QJsonObject join = server.received(1).first().json.value("SignalInit").toObject().value("req").toObject();
        QCOMPARE(join.value("playerid"), QJsonValue(QStringLiteral("%1@DESK").arg(kPlayerId)));
        QCOMPARE(join.value("roomid"), QJsonValue(QString::number(fake::seed::kLessonRunningInteractive)));
        QCOMPARE(join.value("playerdevice"), QJsonValue(5));
        // The demo class answers with its members and opens hand raising.
        QTRY_COMPARE(screen->userListArray().size(), 4);
        QTRY_VERIFY(screen->handButton()->isEnabled());

        screen->handButton()->click();
        screen->microphoneButton()->click();
        KTRoundedButton choice;
        choice.setProperty("tag", 40003);
        choice.setBackgroundColor(QColor(12, 190, 255));
        screen->feedBack(&choice);
        QTRY_COMPARE(kinds(1).mid(2), (QStringList{"SignalOpt HANDUP", "SignalOpt MUTE", "SignalOpt FEEDBACK"}));
        const auto req = [&](int i) { return server.received(1).at(i).json.value("SignalOpt").toObject().value("req").toObject(); };
        QCOMPARE(req(2).value("instruct"), QJsonValue(10001));
        QCOMPARE(req(4).value("feedbacktype"), QJsonValue(40003));
        QCOMPARE(req(3).value("roomid"), join.value("roomid"));

        // One heartbeat per period, on the test's clock.
        clock->advance(10000);
        QTRY_COMPARE(kinds(1).size(), 6);
        QCOMPARE(kinds(1).last(), QStringLiteral("Heartbeat"));

        // The server closes the connection: a new one opens with the join first again, the room
        // state is asked again, and the member list is rebuilt rather than doubled.
        const int roomStates = fixture.rest().servedCountTo(QString::fromLatin1(KTMeetingViewController::kRoomStatePath) + "\\d+");
        QCOMPARE(roomStates, 1);
        server.disconnectClient(1);
        QTRY_VERIFY(!KTSocketHandler::shareInstance()->isConnected());
        // The reopening waits on the test's clock: move it on until the new connection speaks.
        QTRY_VERIFY((clock->advance(1000), kinds(2).size() >= 2));
        QCOMPARE(kinds(2).first(), QStringLiteral("SignalInit INIT"));
        QTRY_COMPARE(fixture.rest().servedCountTo(QString::fromLatin1(KTMeetingViewController::kRoomStatePath) + "\\d+"), 2);
        QTRY_COMPARE(screen->userListArray().size(), 4);
        QVERIFY(screen->isHandUp());

        // Leaving: pressed twice, one report; nothing more reaches the server afterwards.
        screen->e__back();
        screen->e__back();
        QTRY_COMPARE(server.connectionCount(), 0);
        QTRY_COMPARE(reports(), 1);
        const QJsonObject report = SchoolFixture::body(fixture.sent(KTMeetingViewController::kAttendancePath).first());
        QCOMPARE(report, (QJsonObject{{"device", "MAC"}, {"duration", 300}, {"isLeave", true},
                                      {"lessonId", fake::seed::kLessonRunningInteractive},
                                      {"studentId", fixture.school->student().id}}));
        const int received = int(server.received().size());
        clock->advance(30000);
        screen->handButton()->click();
        hvtest::restIdle();
        QCOMPARE(int(server.received().size()), received);
        QCOMPARE(timetable.toasts, 0);
    }

    // Every way out of the class ends it: the call is hung up (the meeting SDK reports it), the
    // signalling server sees the connection close, and the attendance report goes out while
    // the student's token holds. After a sign-out by 401 the token is void: a report sent with
    // it could only be refused, so none is sent.
    void everyWayOutEndsTheVisit_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("reports");
        QTest::addColumn<QString>("window"); // current afterwards
        const QString main = QStringLiteral("KTMainWindowController");
        const QString entrance = QStringLiteral("KTEntranceWindowController");
        QTest::newRow("back") << "back" << 1 << main;
        QTest::newRow("sign-out by 401") << "401" << 0 << entrance;
        QTest::newRow("window replaced (log-out)") << "replaced" << 1 << entrance;
        QTest::newRow("quit, video full screen") << "quit" << 1 << main;
        QTest::newRow("main window closed") << "closed" << 1 << main;
        QTest::newRow("ended by the system (SIGTERM)") << "sigterm" << 1 << main;
    }
    void everyWayOutEndsTheVisit()
    {
        QFETCH(QString, way);
        QFETCH(QString, window);
        XYLinkSDKScript::reset();
        XYLinkSDKScript::setRecording(true);
        int terminated = 0;
        KTTerminate::setTerminatorForTesting([&terminated] { ++terminated; });
        AppMenu menu;

        // The client as it starts for a signed-in student: the user restored, the meeting SDK
        // started and logged in, the main window shown.
        KTPreferences::sharedInstance().setValue(QStringLiteral("user_id"), fixture.school->student().id);
        delegate = std::make_unique<AppDelegate>();
        delegate->applicationDidFinishLaunching();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<KTMainWindowController *>(delegate->currentWindowController()), 10000);
        auto *mainWindow = static_cast<KTMainWindowController *>(delegate->currentWindowController());
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow->window()));

        // Into the running demo class.
        for (const fake::Lesson &l : fixture.school->data().lessons) {
            if (l.id == fake::seed::kLessonRunningInteractive)
                screen->lessonModel()->setMeetingRoomNumber(l.extra.value(QStringLiteral("meeting_room_number")).toString());
        }
        KTBaseNavigationController *stack = mainWindow->mainViewController();
        stack->pushViewController(screen);
        QTRY_VERIFY(!stack->isAnimating());
        QTRY_VERIFY(kinds(1).size() >= 2);
        QTRY_COMPARE(XYLinkSDKScript::callState(), XYLinkSDKScript::CallStateConnected);
        QTRY_COMPARE(screen->userListArray().size(), 4);
        fake::SignalServer &server = fixture.school->signalling();
        QCOMPARE(server.connectionCount(), 1);

        if (way == QLatin1String("back")) {
            screen->e__back();
        } else if (way == QLatin1String("401")) {
            // The token is revoked elsewhere; the next request the class makes is refused.
            fixture.rest().revokeAllTokens();
            screen->parseCupRecordList();
            QTRY_COMPARE(QString::fromLatin1(delegate->currentWindowController()->metaObject()->className()), window);
        } else if (way == QLatin1String("replaced")) {
            delegate->fadeToEntrance();
        } else if (way == QLatin1String("quit")) {
            screen->fullScreenButton()->click();
            QVERIFY(screen->isFullScreenMode());
            // Ctrl+Q in the video's own window is the application's Quit.
            QWidget *video = screen->mainVideoContainerView();
            video->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(video));
            QSignalSpy quitPressed(menu.quitAction, &QAction::triggered);
            QTest::keyClick(video, Qt::Key_Q, Qt::ControlModifier);
            QCOMPARE(quitPressed.count(), 1);
            // The quit waits, with no window left, until the hang-up and the report are out.
            QVERIFY(!delegate->applicationShouldTerminate());
            QVERIFY(!mainWindow->window()->isVisible());
            QVERIFY(!screen->isFullScreenMode());
            QTRY_COMPARE(terminated, 1);
            QCOMPARE(reports(), 1);
            QVERIFY(XYLinkSDKScript::recordedOperations().contains(QStringLiteral("hangup")));
            // When the quit comes back, no window refuses to close.
            QApplication::closeAllWindows();
            for (QWidget *w : QApplication::topLevelWidgets())
                QVERIFY2(!w->isVisible(), w->metaObject()->className());
        } else if (way == QLatin1String("sigterm")) {
            // The signal reaches the running event loop, which quits as the Quit of the menu does
            // and ends once the hang-up and the report are out.
            KTQuitOnSignal::install(delegate.get());
            KTTerminate::setTerminatorForTesting([&terminated] {
                ++terminated;
                QCoreApplication::exit(0);
            });
            QTimer::singleShot(0, [] { ::raise(SIGTERM); });
            QTimer::singleShot(30000, [] { QCoreApplication::exit(1); });
            QCOMPARE(QCoreApplication::exec(), 0);
            QVERIFY(!mainWindow->window()->isVisible());
            QCOMPARE(reports(), 1);
        } else {
            mainWindow->window()->close();
        }

        QTRY_COMPARE(server.connectionCount(), 0);
        QTRY_COMPARE(XYLinkSDKScript::callState(), XYLinkSDKScript::CallStateDisconnected);
        QCOMPARE(XYLinkSDKScript::recordedOperations().count(QStringLiteral("hangup")), 1);
        QFETCH(int, reports);
        QTRY_COMPARE(this->reports(), reports);
        QTRY_VERIFY(hvtest::restIdle());
        QCOMPARE(this->reports(), reports);
        QCOMPARE(QString::fromLatin1(delegate->currentWindowController()->metaObject()->className()), window);
        const bool quit = way == QLatin1String("quit") || way == QLatin1String("sigterm");
        if (!quit)
            QVERIFY(delegate->currentWindowController()->window()->isVisible() || way == QLatin1String("closed"));
        if (way == QLatin1String("closed") || way == QLatin1String("back"))
            QTRY_COMPARE(stack->viewControllers().size(), 1);
        QCOMPARE(terminated, quit ? 1 : 0);
    }

    void courseOverToastsBeforeTheReportAndLeavesOnce()
    {
        screen->view()->show();
        QTRY_VERIFY(!kinds(1).isEmpty());
        screen->courseOver();
        QCOMPARE(timetable.toasts, 1);
        QCOMPARE(timetable.reportsAtToast, 0);
        screen->e__back();
        QTRY_COMPARE(reports(), 1);
        QTRY_COMPARE(fixture.school->signalling().connectionCount(), 0);
        hvtest::restIdle();
        QCOMPARE(reports(), 1);
        QCOMPARE(timetable.toasts, 1);
        QVERIFY(screen->bOver());
    }

    void leavingBeforeTheBeginSendsNoReport()
    {
        KTCurrentLessonModel &current = KTCurrentLessonModel::sharedInstance();
        current.setBeginTime(now.addSecs(60));
        current.setDuration(77);
        screen->view()->show();
        QTRY_VERIFY(!kinds(1).isEmpty());
        screen->e__back();
        QTRY_COMPARE(fixture.school->signalling().connectionCount(), 0);
        hvtest::restIdle();
        QCOMPARE(reports(), 0);
        QCOMPARE(current.duration(), 77);
    }
};

QTEST_MAIN(TestMeetingVisit)
#include "tst_meetingvisit.moc"
