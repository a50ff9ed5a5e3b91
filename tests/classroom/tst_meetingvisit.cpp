#include "../timetable/SchoolFixture.h"
#include "FakeSchool.h"
#include "HvTest.h"
#include "ManualSignalClock.h"
#include "classroom/KTMeetingViewController.h"
#include "classroom/KTSocketHandler.h"
#include "platform/KTCaptureAccess.h"
#include "shell/KTUserModel.h"
#include "timetable/models/KTCurrentLessonModel.h"

#include <QtTest>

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
