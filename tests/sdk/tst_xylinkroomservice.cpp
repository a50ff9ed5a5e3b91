/*
 * Checks that the XYLink SDK, once its room server setting points at the FakeSchool's meeting API,
 * fills a call with a lesson's demo class. Each test starts a new FakeSchool, resets the script
 * state, sets XYSettings to the school's REST base URL plus MeetingApi::basePath(), and registers
 * a CallDelegate. Cleanup undoes these steps in reverse, so the shared SDK object keeps no pointer
 * to the delegate between tests. Tests dial the lesson's call number and then inspect what the
 * delegate gathered: rosters, the stream list that answers a custom layout, and the call's end as
 * "number reason".
 */
#include "FakeSchool.h"
#include "HvTest.h"

#include <XYLinkSDK/XYLinkSDK.h>
#include <XYLinkSDK/XYLinkSDKScript.h>
#include <XYLinkSDK/XYLinkSDKVideoView.h>

#include <QRegularExpression>

using namespace fake;

namespace {

// Keeps the rosters, streams and call ends the SDK reports.
class CallDelegate : public XYLinkSDKDelegate {
public:
    QList<XYLinkSDKRosterInfo> rosters;
    QList<XYLinkSDKLayoutInfoPtr> streams;
    QStringList ends; // "number reason" of every report that the call ended

    void xyLinkSDKOnNetworkDetectionFinished(int) override {}
    void xyLinkSDKOnCallStateChangeWithInfo(const XYLinkSDKCallInfo &info, int state, const QString &reason) override
    {
        // Only the disconnected state is kept, so the connecting and connected reports leave ends
        // untouched, and the tests can compare it to exactly one entry.
        if (state == XYLinkSDKScript::CallStateDisconnected)
            ends << info.callNumber + QLatin1Char(' ') + reason;
    }
    void xyLinkSDKOnRosterChanged(const XYLinkSDKRosterInfo &roster) override { rosters << roster; }
    // The list is replaced rather than appended to, so it holds only the latest stream report.
    void xyLinkSDKOnVideoStreamChanged(const QList<XYLinkSDKLayoutInfoPtr> &videos) override { streams = videos; }
    void xyLinkSDKOnConfMgmtStateChanged(const XYLinkSDKConfMgmtInfo &) override {}
    void xyLinkSDKOnConnectStateChanged(int) override {}
    void xyLinkSDKOnAccountKickedOut() override {}
    void xyLinkSDKOnCallFailed(int, const QString &) override {}
    void xyLinkSDKOnNetworkIndicatorLevelChanged(int) override {}
    void xyLinkSDKOnDeviceListChange(int) override {}
};

} // namespace

class TestXYLinkRoomService : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeSchool> school;
    XYLinkSDK *sdk = nullptr;
    CallDelegate delegate;

    // The number to dial is read from the lesson's seeded extra data, so the tests dial whatever
    // the school hands out.
    QString callNumberOf(qint64 lessonId)
    {
        return school->lesson(lessonId)->extra.value(QStringLiteral("call_number")).toString();
    }

private slots:
    void init()
    {
        school = std::make_unique<FakeSchool>();
        QVERIFY(school->start());
        sdk = XYLinkSDK::sharedXYLinkSDK();
        XYLinkSDKScript::reset();
        // The SDK finds the meeting API by this base; withoutRoomServerNothingIsAsked clears it
        // again to show that nothing is asked without it.
        XYSettings::sharedXYSettings()->setRoomServer(school->rest().baseUrl().toString() + MeetingApi::basePath());
        sdk->initWithSettings(XYSettings::sharedXYSettings(), {});
        // The test object lives across all test functions, so assigning a fresh delegate drops the
        // rosters, streams and ends of the previous test.
        delegate = CallDelegate();
        sdk->setDelegate(&delegate);
    }

    void cleanup()
    {
        // The delegate is detached before the reset, so a report still queued cannot reach a
        // delegate whose test has finished.
        sdk->setDelegate(nullptr);
        XYLinkSDKScript::reset();
        XYSettings::sharedXYSettings()->setRoomServer({});
        school.reset();
    }

    void runningLessonHasTheDemoClassThenEndsAsCourseOver()
    {
        // This keeps the call short, so the course-over end below can arrive within its 5000 ms
        // wait.
        school->meetings().setCallLength(1);
        const Lesson *lesson = school->lesson(seed::kLessonRunningInteractive);
        const QString number = callNumberOf(seed::kLessonRunningInteractive);
        sdk->makeCall(number, 1);

        QTRY_COMPARE(delegate.rosters.size(), 1);
        const XYLinkSDKRosterInfo roster = delegate.rosters.first();
        // The demo class is three people, and the first one is the teacher, whose alias is the
        // lesson's teacher_call_number.
        QCOMPARE(roster.elements.size(), 3);
        QCOMPARE(roster.elements.at(0).deviceAlias, lesson->extra.value(QStringLiteral("teacher_call_number")).toString());

        // The streams carry the player ids the classroom's signalling uses for these people.
        XYLinkSDKCustomLayoutInfo layout;
        for (const XYLinkSDKRosterElement &e : roster.elements)
            layout.elements.append({e.pid, 640, 360, 0, 0});
        // The request is forced so that it is answered with one stream for each roster member, in
        // roster order.
        sdk->customLayout(layout, true);
        QTRY_COMPARE(delegate.streams.size(), 3);
        QList<qint64> players;
        for (const XYLinkSDKLayoutInfoPtr &s : std::as_const(delegate.streams))
            players << s->remoteID;
        QCOMPARE(players, (QList<qint64>{democlass::kTeacherPlayerId, democlass::kClassmateAPlayerId,
                                         democlass::kClassmateBPlayerId}));
        // The client finds a student called on stage by the player id inside the device id.
        for (qsizetype i = 0; i < roster.elements.size(); ++i) {
            // The player id must appear as a whole number. For an id of 12, "dev-12" matches but
            // "dev-123" does not, because a digit may not stand on either side of it.
            const QRegularExpression wholeNumber(QStringLiteral("(^|\\D)%1(\\D|$)").arg(players.at(i)));
            QVERIFY2(roster.elements.at(i).deviceId.contains(wholeNumber), qPrintable(roster.elements.at(i).deviceId));
        }

        // Their videos are the moving picture, drawn only while a view is shown.
        XYLinkSDKVideoView view;
        view.resize(160, 90);
        // This shows the second stream, a classmate. The picture is compared only after the window
        // has been exposed, because the view draws nothing while it is hidden.
        view.setLayoutInfo(delegate.streams.at(1));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage first = view.grab().toImage();
        // The view is grabbed again and again until a frame differs from the first one, which
        // proves that the picture moves.
        QTRY_VERIFY(view.grab().toImage() != first);

        // The end must name the dialled number followed by reason 424, and it must be the only end
        // reported.
        QTRY_COMPARE_WITH_TIMEOUT(delegate.ends, QStringList{number + QStringLiteral(" 424")}, 5000);
        QCOMPARE(XYLinkSDKScript::callState(), XYLinkSDKScript::CallStateDisconnected);
    }

    void hangupBeforeTheEndKeepsTheCourseOpen()
    {
        school->meetings().setCallLength(1);
        const QString number = callNumberOf(seed::kLessonRunningInteractive);
        sdk->makeCall(number, 1);
        QTRY_COMPARE(delegate.rosters.size(), 1);
        sdk->hangup({});
        QTRY_COMPARE(delegate.ends, QStringList{number + QStringLiteral(" LOCAL_HANGUP")});
        // The timers that could still end the call are let run out; the list must keep only the
        // local hangup and gain no course-over end.
        QVERIFY(hvtest::waitPastTimers(1000));
        QCOMPARE(delegate.ends, QStringList{number + QStringLiteral(" LOCAL_HANGUP")});
    }

    void otherLessonsHaveNobodyAndNoEnd()
    {
        const QString number = callNumberOf(seed::kLessonStartingSoon);
        sdk->makeCall(number, 1);
        QTRY_COMPARE(delegate.rosters.size(), 1);
        // A lesson that is not running still gets a roster report, but with nobody in it, and the
        // call does not end.
        QVERIFY(delegate.rosters.first().elements.isEmpty());
        QVERIFY(delegate.ends.isEmpty());
    }

    void withoutRoomServerNothingIsAsked()
    {
        XYSettings::sharedXYSettings()->setRoomServer({});
        const QString number = callNumberOf(seed::kLessonRunningInteractive);
        sdk->makeCall(number, 1);
        // Without a server the call still connects. After flush() nothing remains pending that
        // could carry a roster, and none arrived.
        QTRY_COMPARE(XYLinkSDKScript::callState(), XYLinkSDKScript::CallStateConnected);
        QVERIFY(XYLinkSDKScript::flush());
        QVERIFY(delegate.rosters.isEmpty());
    }
};

QTEST_MAIN(TestXYLinkRoomService)
#include "tst_xylinkroomservice.moc"
