/*
 * Exercises the scripted XYLink SDK by itself. The XYLinkSDKScript namespace resets its state,
 * chooses outcomes for start, login and logout, injects reports and reads back a record of the
 * calls the application made. SDK answers are queued and reach the delegate only later. Tests
 * therefore make a call, check that nothing has arrived yet, call flush() and then compare the
 * RecordingDelegate's text lines. init resets the script and turns recording on for each test;
 * cleanup detaches the delegate before resetting, so queued reports are dropped rather than
 * delivered to it.
 */
#include "HvTest.h"

#include <XYLinkSDK/XYLinkSDK.h>
#include <XYLinkSDK/XYLinkSDKScript.h>
#include <XYLinkSDK/XYLinkSDKVideoView.h>

#include <QLabel>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QThread>

using namespace XYLinkSDKScript;

namespace {

// Notes every callback as one line of text, and whether it came on the GUI thread.
class RecordingDelegate : public XYLinkSDKDelegate {
public:
    // Every callback is written as one line in arrival order, so a single comparison checks both
    // content and order.
    QStringList events;
    QList<XYLinkSDKRosterInfo> rosters;
    QList<QList<XYLinkSDKLayoutInfoPtr>> streamReports;
    // Once a callback runs off the GUI thread this latch turns false, and nothing sets it back.
    bool allOnGuiThread = true;

    void xyLinkSDKOnNetworkDetectionFinished(int level) override
    {
        note(QStringLiteral("detection %1").arg(level));
    }
    void xyLinkSDKOnCallStateChangeWithInfo(const XYLinkSDKCallInfo &info, int state,
                                            const QString &reason) override
    {
        // An empty reason leaves a trailing space, as in "call 9001234 2 ".
        note(QStringLiteral("call %1 %2 %3").arg(info.callNumber).arg(state).arg(reason));
    }
    void xyLinkSDKOnRosterChanged(const XYLinkSDKRosterInfo &roster) override
    {
        rosters << roster;
        note(QStringLiteral("roster %1").arg(roster.elements.size()));
    }
    void xyLinkSDKOnVideoStreamChanged(const QList<XYLinkSDKLayoutInfoPtr> &videos) override
    {
        streamReports << videos;
        note(QStringLiteral("streams %1").arg(videos.size()));
    }
    void xyLinkSDKOnConfMgmtStateChanged(const XYLinkSDKConfMgmtInfo &info) override
    {
        // The two flags print as 1 or 0, which gives lines such as "conf mute 1 1".
        note(QStringLiteral("conf %1 %2 %3")
                 .arg(info.operationStr)
                 .arg(info.isChairmanMode)
                 .arg(info.muteIsDisabled));
    }
    void xyLinkSDKOnConnectStateChanged(int state) override
    {
        note(QStringLiteral("connect %1").arg(state));
    }
    void xyLinkSDKOnAccountKickedOut() override { note(QStringLiteral("kicked")); }
    void xyLinkSDKOnCallFailed(int code, const QString &reason) override
    {
        note(QStringLiteral("failed %1 %2").arg(code).arg(reason));
    }
    void xyLinkSDKOnNetworkIndicatorLevelChanged(int level) override
    {
        note(QStringLiteral("indicator %1").arg(level));
    }
    void xyLinkSDKOnDeviceListChange(int deviceType) override
    {
        note(QStringLiteral("devices %1").arg(deviceType));
    }

    void note(const QString &event)
    {
        // The callback's thread is compared with the application's main thread.
        if (QThread::currentThread() != qApp->thread())
            allOnGuiThread = false;
        events << event;
    }
};

// Builds a layout asking for 640x360 of each participant id, in the order given. The two trailing
// fields are zero.
XYLinkSDKCustomLayoutInfo layoutOf(const QList<qint64> &pids)
{
    XYLinkSDKCustomLayoutInfo layout;
    for (const qint64 pid : pids)
        layout.elements.append({pid, 640, 360, 0, 0});
    return layout;
}

} // namespace

class TestXYLinkSDKStandIn : public QObject {
    Q_OBJECT

    XYLinkSDK *sdk = nullptr;
    RecordingDelegate delegate;

private slots:
    // Runs before any init turns recording on, so it sees the default the application gets.
    void initTestCase()
    {
        // The client never asks: it must not collect a record of every call it makes.
        QVERIFY(!isRecording());
    }

    void init()
    {
        sdk = XYLinkSDK::sharedXYLinkSDK();
        reset();
        // Recording is turned on for each test so that recordedCalls and layoutRequests have
        // something to show; nothingIsRecordedUnlessAsked turns it off again.
        setRecording(true);
        delegate = RecordingDelegate();
        sdk->setDelegate(&delegate);
    }

    void cleanup()
    {
        sdk->setDelegate(nullptr);
        reset();
    }

    void startCompletesLaterWithTheSettingsGiven()
    {
        XYSettings *settings = XYSettings::sharedXYSettings();
        // The settings object is shared: every call returns the same pointer.
        QCOMPARE(settings, XYSettings::sharedXYSettings());
        settings->setExtId(QStringLiteral("0123456789abcdef0123456789abcdef01234567"));
        settings->setLevel(3);
        settings->setEnableLog(true);

        int started = 0;
        // The completion is counted rather than flagged, so a second run would show up as 2.
        sdk->initWithSettings(settings, [&] { ++started; });
        // The completion is queued, so it can only run from flush().
        QCOMPARE(started, 0); // never from inside the call
        QVERIFY(!isStarted());
        QVERIFY(flush());
        QCOMPARE(started, 1);
        QVERIFY(isStarted());

        const auto calls = recordedCalls(QStringLiteral("initWithSettings"));
        QCOMPARE(calls.size(), 1);
        // The record holds the settings' extId, level and log flag, in that order, not the
        // settings object itself.
        QCOMPARE(calls[0].arguments,
                 QVariantList({settings->extId(), 3, true}));
    }

    void startThatFailsOrHangsNeverCompletes_data()
    {
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("fail") << Outcome::Fail;
        QTest::newRow("never") << Outcome::NeverReport;
    }
    void startThatFailsOrHangsNeverCompletes()
    {
        QFETCH(Outcome, outcome);
        // The outcome is chosen before the start is requested, because it decides what the queued
        // answer will be.
        setStartOutcome(outcome);
        bool started = false;
        sdk->initWithSettings(XYSettings::sharedXYSettings(), [&] { started = true; });
        // Nothing is left to deliver that could still report the start.
        QVERIFY(flush());
        QVERIFY(!started);
        QVERIFY(!isStarted());
    }

    void loginGivesAStableIdPerAccount()
    {
        qint64 first = -1;
        sdk->loginExternalAccount(QStringLiteral("42"), QStringLiteral("Amy"),
                                  [&](const XYLinkSDKLoginResult &r) { first = r.userId; });
        // The login result is also queued, so the userId is still the -1 set above.
        QCOMPARE(first, -1);
        QVERIFY(flush());
        QCOMPARE(first, userIdForExternalAccount(QStringLiteral("42")));
        // The id comes from userIdForExternalAccount and is checked to lie in the nine-digit range
        // 100000000 to 999999999.
        QVERIFY(first >= 100000000 && first <= 999999999);
        QVERIFY(isLoggedIn());
        QCOMPARE(loggedInExternalId(), QStringLiteral("42"));
        QCOMPARE(loggedInUserName(), QStringLiteral("Amy"));
        QCOMPARE(loggedInUserId(), first);

        qint64 again = -1, other = -1;
        // The same external id under a new name must give the same userId, and a different account
        // must give a different, positive one.
        sdk->loginExternalAccount(QStringLiteral("42"), QStringLiteral("Amy B."),
                                  [&](const XYLinkSDKLoginResult &r) { again = r.userId; });
        sdk->loginExternalAccount(QStringLiteral("43"), QStringLiteral("Ben"),
                                  [&](const XYLinkSDKLoginResult &r) { other = r.userId; });
        QVERIFY(flush());
        QCOMPARE(again, first);
        QVERIFY(other != first && other > 0);

        const auto logins = recordedCalls(QStringLiteral("loginExternalAccount"));
        // All three logins are recorded, the repeated one too, with the name exactly as it was
        // passed the second time.
        QCOMPARE(logins.size(), 3);
        QCOMPARE(logins[1].arguments, QVariantList({QStringLiteral("42"), QStringLiteral("Amy B.")}));
    }

    void loginOutcomes_data()
    {
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("reported");
        QTest::addColumn<bool>("loggedIn");
        // "fail" reports userId 0 and leaves the user logged out; "never" does not report at all;
        // an empty id reports 0 even though the outcome is Succeed, and it does not log in.
        QTest::newRow("fail") << Outcome::Fail << "42" << true << false;
        QTest::newRow("never") << Outcome::NeverReport << "42" << false << false;
        QTest::newRow("empty id") << Outcome::Succeed << "" << true << false;
    }
    void loginOutcomes()
    {
        QFETCH(Outcome, outcome);
        QFETCH(QString, userId);
        QFETCH(bool, reported);
        QFETCH(bool, loggedIn);
        setLoginOutcome(outcome);
        std::optional<qint64> result;
        sdk->loginExternalAccount(userId, QStringLiteral("Amy"),
                                  [&](const XYLinkSDKLoginResult &r) { result = r.userId; });
        QVERIFY(flush());
        QCOMPARE(result.has_value(), reported);
        // Every row that reports has userId 0, so the value is checked only when a report came.
        if (reported)
            QCOMPARE(*result, 0);
        QCOMPARE(isLoggedIn(), loggedIn);
    }

    void logoutOutcomes_data()
    {
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<int>("reported"); // -1 none, else the flag
        QTest::addColumn<bool>("stillLoggedIn");
        QTest::newRow("succeed") << Outcome::Succeed << 1 << false;
        QTest::newRow("fail") << Outcome::Fail << 0 << true;
        QTest::newRow("never") << Outcome::NeverReport << -1 << true;
    }
    void logoutOutcomes()
    {
        QFETCH(Outcome, outcome);
        QFETCH(int, reported);
        QFETCH(bool, stillLoggedIn);
        // The login happens before the logout outcome is set, so it succeeds whatever row is
        // running; its completion is empty.
        sdk->loginExternalAccount(QStringLiteral("7"), QStringLiteral("Cy"), {});
        QVERIFY(flush());
        setLogoutOutcome(outcome);
        int flag = -1;
        // The bool is stored in an int: true gives 1 and false gives 0, and -1 remains when no
        // report arrives.
        sdk->logout([&](bool ok) { flag = ok; });
        QCOMPARE(flag, -1);
        QVERIFY(flush());
        QCOMPARE(flag, reported);
        QCOMPARE(isLoggedIn(), stillLoggedIn);
        // The operation names are listed in call order.
        QCOMPARE(recordedOperations(),
                 QStringList({"loginExternalAccount", "logout"}));
    }

    void callMovesThroughItsStates()
    {
        sdk->makeCall(QStringLiteral("9001234"), 0);
        // The call number is set at once, while the state reports wait for flush().
        QCOMPARE(currentCallNumber(), QStringLiteral("9001234"));
        QVERIFY(delegate.events.isEmpty());
        QVERIFY(flush());
        QCOMPARE(callState(), CallStateConnected);
        // Two state reports arrive, 2 then 3, each with an empty reason, and the call ends up
        // connected.
        QCOMPARE(delegate.events,
                 QStringList({"call 9001234 2 ", "call 9001234 3 "}));

        delegate.events.clear();
        bool done = false;
        // The completion is written into the same list, which proves it runs after the
        // disconnected report.
        sdk->hangup([&] {
            delegate.events << QStringLiteral("completion");
        });
        // The number is cleared at the moment of hangup, before any report is delivered.
        QVERIFY(currentCallNumber().isEmpty());
        QVERIFY(flush());
        QCOMPARE(callState(), CallStateDisconnected);
        QCOMPARE(delegate.events,
                 QStringList({"call 9001234 1 LOCAL_HANGUP", "completion"}));

        // Hanging up with no call reports nothing but still completes; no completion is fine.
        delegate.events.clear();
        // This completion must run even though no call is open.
        sdk->hangup([&] { done = true; });
        sdk->hangup({});
        QVERIFY(flush());
        QVERIFY(done);
        QVERIFY(delegate.events.isEmpty());

        const auto calls = recordedCalls(QStringLiteral("makeCall"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].arguments, QVariantList({QStringLiteral("9001234"), 0}));
        // All three hangups are recorded, including the two made with no call open.
        QCOMPARE(recordedCalls(QStringLiteral("hangup")).size(), 3);
    }

    void callWithoutANumberFails()
    {
        sdk->makeCall(QString(), 0);
        QVERIFY(flush());
        // The failure arrives as a failed report with code 1 and reason INVALID_NUMBER, without
        // any call state report, and the state stays idle.
        QCOMPARE(delegate.events, QStringList({"failed 1 INVALID_NUMBER"}));
        QCOMPARE(callState(), CallStateIdle);
    }

    void endOfAnEarlierCallLeavesTheNewOneStanding()
    {
        // All three requests are queued before one flush. The disconnect of 111 must not end 222,
        // so the last report is 222 reaching state 3.
        sdk->makeCall(QStringLiteral("111"), 0);
        sdk->hangup({});
        sdk->makeCall(QStringLiteral("222"), 0);
        QVERIFY(flush());
        QCOMPARE(delegate.events.last(), QStringLiteral("call 222 3 "));
        QCOMPARE(currentCallNumber(), QStringLiteral("222"));
        QCOMPARE(callState(), CallStateConnected);

        // The scripted reason is passed through word for word, and the current number is cleared.
        remoteHangup(QStringLiteral("CONFERENCE_END 424"));
        QVERIFY(flush());
        QCOMPARE(delegate.events.last(), QStringLiteral("call 222 1 CONFERENCE_END 424"));
        QVERIFY(currentCallNumber().isEmpty());
    }

    void deviceStatesAreKept()
    {
        // After reset every device starts unmuted.
        QVERIFY(!sdk->micIsMuted() && !sdk->speakerIsMuted() && !sdk->videoIsMuted());
        // The microphone switches over whatever value is passed.
        sdk->changeMicState(1);
        QVERIFY(sdk->micIsMuted());
        sdk->changeMicState(1);
        QVERIFY(!sdk->micIsMuted());
        sdk->changeMicState(0);
        QVERIFY(sdk->micIsMuted());

        sdk->enableSpeaker(true);
        QVERIFY(sdk->speakerIsMuted());
        sdk->enableSpeaker(false);
        QVERIFY(!sdk->speakerIsMuted());

        sdk->enableVideo(false);
        QVERIFY(sdk->videoIsMuted());
        sdk->enableVideo(true);
        QVERIFY(!sdk->videoIsMuted());

        QCOMPARE(recordedOperations(),
                 QStringList({"changeMicState", "changeMicState", "changeMicState",
                              "enableSpeaker", "enableSpeaker", "enableVideo", "enableVideo"}));
        // The third mic change is recorded with the argument that was passed, 0.
        QCOMPARE(recordedCalls(QStringLiteral("changeMicState"))[2].arguments, QVariantList({0}));

        // Scripted states are not recorded as operations of the application.
        clearRecords();
        // These setters change the state directly. The checks below show that they leave the
        // record empty.
        setMicMuted(false);
        setSpeakerMuted(true);
        setVideoMuted(true);
        QVERIFY(!sdk->micIsMuted() && sdk->speakerIsMuted() && sdk->videoIsMuted());
        QVERIFY(recordedCalls().isEmpty());
    }

    void scriptedReportsArriveInOrderOnTheGuiThread()
    {
        XYLinkSDKRosterInfo roster;
        // Each element is pid, alias and device id, as the checks on the second element below
        // confirm.
        roster.elements = {{11, QStringLiteral("T-100"), QStringLiteral("dev-11")},
                           {12, QStringLiteral("S-200"), QStringLiteral("dev-12")}};
        roster.contentSenderPid = 11;
        // A shared pointer is used so that the test can check the delegate receives this very
        // object.
        auto stream = std::make_shared<XYLinkSDKLayoutInfo>();
        stream->participantId = 12;
        stream->remoteID = 555;

        // Asked for from another thread, as the demo school may do.
        QThread *worker = QThread::create([&] {
            deliverNetworkDetectionFinished(4);
            deliverRoster(roster);
            deliverVideoStreams({stream});
            // hostMute(true, true) is reported as "conf mute 1 1", and hostUnmute as "conf unmute
            // 0 0".
            hostMute(true, true);
            hostUnmute();
            deliverCallState(XYLinkSDKCallInfo{QStringLiteral("9001")}, 1,
                             QStringLiteral("REMOTE 424"));
            deliverConnectState(1);
            deliverAccountKickedOut();
            deliverCallFailed(3, QStringLiteral("BUSY"));
            deliverNetworkIndicatorLevel(2);
            deliverDeviceListChange(1);
        });
        worker->start();
        // The worker is given up to 5000 ms to finish queuing. The deliveries then happen in
        // flush() on the GUI thread.
        QVERIFY(worker->wait(5000));
        delete worker;
        QVERIFY(flush());

        // The reports were asked for from the worker but must still arrive on the GUI thread, in
        // the order they were asked for, across all eleven kinds.
        QVERIFY(delegate.allOnGuiThread);
        QCOMPARE(delegate.events,
                 QStringList({"detection 4", "roster 2", "streams 1", "conf mute 1 1",
                              "conf unmute 0 0", "call 9001 1 REMOTE 424", "connect 1",
                              "kicked", "failed 3 BUSY", "indicator 2", "devices 1"}));
        QCOMPARE(delegate.rosters[0].contentSenderPid, 11);
        QCOMPARE(delegate.rosters[0].elements[1].deviceAlias, QStringLiteral("S-200"));
        QCOMPARE(delegate.rosters[0].elements[1].deviceId, QStringLiteral("dev-12"));
        // The very record scripted is handed over, so holders share it.
        QCOMPARE(delegate.streamReports[0][0].get(), stream.get());
    }

    void reportsFollowTheDelegateOfTheMomentAndResetDropsThem()
    {
        // The report is queued while a delegate is set, but by the time it is delivered there is
        // none, so it is lost; setting the delegate again does not bring it back.
        deliverConnectState(1);
        sdk->setDelegate(nullptr);
        QVERIFY(flush()); // nobody to tell: dropped quietly
        sdk->setDelegate(&delegate);
        QVERIFY(delegate.events.isEmpty());

        deliverConnectState(0);
        bool started = false;
        sdk->initWithSettings(XYSettings::sharedXYSettings(), [&] { started = true; });
        // reset drops both the queued connect report and the start completion, leaving no delivery
        // pending.
        reset();
        QVERIFY(flush());
        QVERIFY(delegate.events.isEmpty());
        QVERIFY(!started);
        QCOMPARE(pendingDeliveries(), 0);
    }

    void layoutRequestsAreRecorded()
    {
        // The first layout asks for participants 3 and 1. The second asks for one participant at
        // 1280x720.
        const XYLinkSDKCustomLayoutInfo first = layoutOf({3, 1});
        XYLinkSDKCustomLayoutInfo second = layoutOf({2});
        second.elements[0].width = 1280;
        second.elements[0].height = 720;
        sdk->customLayout(first, false);
        sdk->customLayout(second, true);

        const QList<LayoutRequest> requests = layoutRequests();
        QCOMPARE(requests.size(), 2);
        // The request keeps the whole layout, which compares equal to the one that was sent.
        QCOMPARE(requests[0].layoutInfo, first);
        QVERIFY(!requests[0].forceRequest);
        QCOMPARE(requests[1].layoutInfo.elements[0].width, 1280);
        QVERIFY(requests[1].forceRequest);
        // The record keeps the element count and the force flag, so the second request is {1,
        // true}.
        QCOMPARE(recordedCalls(QStringLiteral("customLayout"))[1].arguments,
                 QVariantList({1, true}));
        QVERIFY(flush());
        QVERIFY(delegate.streamReports.isEmpty()); // not answered unless asked to

        // One clear empties both the call record and the layout requests.
        clearRecords();
        QVERIFY(layoutRequests().isEmpty());
        QVERIFY(recordedCalls().isEmpty());
    }

    void layoutRequestsCanBeAnsweredWithStreams()
    {
        // The optional fields give Amy state 3 and a muted microphone. The trailing 1 marks
        // participant 1, whose stream is reported as content. Ben keeps the default state 6.
        setParticipants({{1, QStringLiteral("T-1"), QStringLiteral("d1"), 501, QStringLiteral("Teacher")},
                         {2, QStringLiteral("S-2"), QStringLiteral("d2"), 502, QStringLiteral("Amy"), 3, true},
                         {3, QStringLiteral("S-3"), QStringLiteral("d3"), 503, QStringLiteral("Ben")}},
                        1);
        setAnswerLayoutRequests(true);
        // Streams follow the order of the request, and the unknown id 99 is dropped. The roster of
        // all three participants is reported first.
        sdk->customLayout(layoutOf({3, 2, 99, 1}), false);
        QVERIFY(flush());
        QCOMPARE(delegate.events, QStringList({"roster 3", "streams 3"}));

        const auto streams = delegate.streamReports.last();
        QCOMPARE(streams[0]->participantId, 3);
        QCOMPARE(streams[0]->remoteID, 503);
        QCOMPARE(streams[0]->remoteName, QStringLiteral("Ben"));
        // The URI is the remote id followed by "@SOFT", so 503 gives "503@SOFT".
        QCOMPARE(streams[0]->remoteUri, QStringLiteral("503@SOFT"));
        QCOMPARE(streams[0]->layoutState, 6);
        QVERIFY(!streams[0]->isContent);
        QCOMPARE(streams[1]->layoutState, 3);
        QVERIFY(streams[1]->isAudioMute);
        QCOMPARE(streams[2]->participantId, 1); // 99 is unknown and left out
        QVERIFY(streams[2]->isContent);

        // The same request again is answered only when forced.
        sdk->customLayout(layoutOf({3, 2, 99, 1}), false);
        QVERIFY(flush());
        QCOMPARE(delegate.streamReports.size(), 1);
        sdk->customLayout(layoutOf({3, 2, 99, 1}), true);
        QVERIFY(flush());
        QCOMPARE(delegate.streamReports.size(), 2);
    }

    // Without recording the calls leave no trace, and an unchanged layout request is still
    // recognised as one.
    void nothingIsRecordedUnlessAsked()
    {
        setRecording(false);
        setParticipants({{1, QStringLiteral("T-1"), QStringLiteral("d1"), 501, QStringLiteral("Teacher")}});
        setAnswerLayoutRequests(true);
        // With recording off nothing is kept, yet the second, identical layout request is still
        // treated as unchanged and gets no second stream report.
        sdk->enableSpeaker(false);
        sdk->customLayout(layoutOf({1}), false);
        sdk->customLayout(layoutOf({1}), false);
        QVERIFY(flush());
        QCOMPARE(delegate.streamReports.size(), 1);
        QVERIFY(recordedCalls().isEmpty());
        QVERIFY(layoutRequests().isEmpty());

        setRecording(true);
        sdk->enableSpeaker(true);
        // Only what is done while recording is on is kept. The earlier calls made with recording
        // off did not come back.
        QCOMPARE(recordedOperations(), QStringList{QStringLiteral("enableSpeaker")});
        setRecording(false);
        // Turning recording off empties the record.
        QVERIFY(recordedCalls().isEmpty());
    }

    void videoViewPaintsAPlaceholder()
    {
        XYLinkSDKVideoView view;
        view.resize(320, 180);
        // A new view renders, shows its name label and has a border.
        QVERIFY(view.isRendering());
        QVERIFY(view.nameLableShow());
        QVERIFY(view.enableBorder());

        auto info = std::make_shared<XYLinkSDKLayoutInfo>();
        info->participantId = 4;
        info->remoteID = 777;
        info->remoteName = QStringLiteral("Teacher Li");
        view.setLayoutInfo(info);
        view.setCurrentVideoState(6);
        view.videoViewEnableMicMute(true);
        // The view keeps the very object it was given.
        QCOMPARE(view.layoutInfo().get(), info.get());
        QCOMPARE(view.currentVideoState(), 6);
        QVERIFY(view.micMuteShown());

        // The name caption is a label of its own, which the application may hide.
        const QList<QLabel *> labels = view.findChildren<QLabel *>();
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels[0]->text(), QStringLiteral("Teacher Li"));
        QVERIFY(!labels[0]->isHidden());
        view.setNameLableShow(false);
        QVERIFY(labels[0]->isHidden());

        // With the border off, the bottom-left corner pixel must match the background at the top
        // edge.
        view.setEnableBorder(false);
        const QImage picture = view.grab().toImage();
        const QColor background = picture.pixelColor(160, 5);
        QVERIFY(background.value() < 60); // dark
        QCOMPARE(picture.pixelColor(0, 179), background); // no border
        // A point below the top-centre sample falls on the drawn disc, which differs from the
        // background.
        QVERIFY(picture.pixelColor(160, 60) != background); // the placeholder's disc

        view.stopRendering();
        QVERIFY(!view.isRendering());
        view.startRendering();
        QVERIFY(view.isRendering());
    }

    void localPreviewWithoutACameraShowsThePlaceholder()
    {
        auto info = std::make_shared<XYLinkSDKLayoutInfo>();
        // The test uses this stream id to make the view a local preview, the case in which it
        // might show the camera.
        info->streamID = QStringLiteral("LocalPreviewID");
        info->remoteName = QStringLiteral("Me");
        info->layoutState = 6;

        // With the camera not allowed, the view shows no camera but still draws something.
        setLocalCameraAllowed(false);
        XYLinkSDKVideoView view;
        view.resize(160, 90);
        view.setLayoutInfo(info);
        view.setCurrentVideoState(6);
        QVERIFY(!view.isShowingCamera());
        QVERIFY(!view.grab().isNull());

        setLocalCameraAllowed(true);
        // The rest of the test needs a machine without a camera, where allowing it still leaves
        // the placeholder.
        if (!QMediaDevices::videoInputs().isEmpty())
            QSKIP("this computer has a camera");
        XYLinkSDKVideoView withCameraAllowed;
        withCameraAllowed.resize(160, 90);
        withCameraAllowed.setLayoutInfo(info);
        withCameraAllowed.setCurrentVideoState(6);
        QVERIFY(!withCameraAllowed.isShowingCamera());
        const QImage picture = withCameraAllowed.grab().toImage();
        // A point in the middle must differ from one near the top edge, which shows that the
        // placeholder is drawn.
        QVERIFY(picture.pixelColor(80, 30) != picture.pixelColor(80, 2));
    }
};

HV_TEST_MAIN(TestXYLinkSDKStandIn)
#include "tst_xylinksdk_standin.moc"
