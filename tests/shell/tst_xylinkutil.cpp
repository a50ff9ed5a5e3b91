/*
 * Drives XYLinkUtil through the XYLinkSDKScript helpers, which deliver SDK callbacks, record the
 * SDK calls made and set their outcomes, while a FakeClassroom is the delegate and records what it
 * hears. Each test starts from init(), which resets the script, starts a fresh util with an empty
 * block, drops the records of that start and attaches a new classroom; cleanup() destroys the util
 * before its classroom. Deliveries are followed by a flush() that must succeed before effects are
 * checked. The tests pin down starting and its time bound, the split of a roster into teacher,
 * content and others, the five-wide window behind layout requests, the on-stage lookup, host mute,
 * course end, login, logout and device switches.
 */
#include "HvTest.h"

#include "FakeClassroom.h"
#include "platform/KTSettings.h"
#include "shell/KTUserModel.h"
#include "shell/XYLinkUtil.h"

#include <XYLinkSDK/XYLinkSDKScript.h>

using namespace XYLinkSDKScript;
using namespace fakeclassroom;


// Each private slot is one test; QTest runs init() before and cleanup() after every one, so util
// and classroom are new in each test.
class TestXYLinkUtil : public QObject {
    Q_OBJECT

    std::unique_ptr<XYLinkUtil> util;
    // Delegate of util; tests reset it to see how util behaves once its delegate is gone.
    std::unique_ptr<FakeClassroom> classroom;

    // Hands a roster report to whatever the SDK's delegate is, then fails the test if the flush
    // that follows does not succeed.
    void deliver(const XYLinkSDKRosterInfo &info)
    {
        deliverRoster(info);
        QVERIFY(flush());
    }

    // Newest recorded layout request, or a default-constructed one when none was made, so callers
    // can compare its elements without a size check.
    LayoutRequest lastRequest()
    {
        const QList<LayoutRequest> requests = layoutRequests();
        return requests.isEmpty() ? LayoutRequest{} : requests.constLast();
    }

private slots:
    void init()
    {
        // Reset the script before anything else, so records and outcomes from the previous test
        // cannot leak into this one.
        reset();
        setRecording(true);
        // Clears the shared user model; with player id 0, a stale id from another test cannot
        // affect a login or an on-stage lookup.
        KTUserModel::sharedInstance().copyFromModel(nullptr);
        KTUserModel::sharedInstance().setPlayerId(0);
        util = std::make_unique<XYLinkUtil>();
        // Starting with an empty block makes util the SDK's delegate; the flush lets the start
        // report arrive before the records are cleared.
        util->initWithBlock({});
        QVERIFY(flush());
        // Clear the start's initWithSettings call so each test sees only the calls it caused.
        clearRecords();
        classroom = std::make_unique<FakeClassroom>();
        // The classroom is attached only after the start, so the start's own reports never reach
        // it.
        util->setDelegate(classroom.get());
    }

    void cleanup()
    {
        // The util goes first, while the classroom it points at still exists, and only then the
        // classroom.
        util.reset();
        classroom.reset();
        // A final reset leaves the script clean even when a test changed outcomes or the SDK
        // delegate.
        reset();
    }

    // The application's instance is one, whichever thread asks for it first; it lives on the
    // GUI thread, and once started it is the one the SDK reports to, so the classroom set as
    // its delegate hears the meeting.
    void sharedInstanceIsOne()
    {
        XYLinkUtil *fromWorker = nullptr;
        // The worker thread is the first in this test to ask for the instance; the check below
        // requires it to get the same object as the GUI thread.
        std::unique_ptr<QThread> worker(QThread::create([&fromWorker] { fromWorker = &XYLinkUtil::sharedInstance(); }));
        worker->start();
        // Ten seconds is only a bound on the wait; the worker does nothing but fetch the
        // reference.
        QVERIFY(worker->wait(10000));
        XYLinkUtil &shared = XYLinkUtil::sharedInstance();
        QCOMPARE(fromWorker, &shared);
        QCOMPARE(shared.thread(), qApp->thread());
        // Before any roster the window is location 0, length 5, the same default a new XYLinkUtil
        // shows.
        QCOMPARE(shared.rosterRange(), (KTRange{0, 5}));

        FakeClassroom sharedClassroom;
        shared.setDelegate(&sharedClassroom);
        shared.initWithBlock({});
        QVERIFY(flush());
        // Starting the shared instance takes the SDK's delegate away from the test's own util.
        QCOMPARE(XYLinkSDK::sharedXYLinkSDK()->delegate(), static_cast<XYLinkSDKDelegate *>(&shared));
        // Two students plus a teacher make three records; the classroom gets one roster and the
        // shared instance keeps only the two non-teachers as others.
        deliver(roster(2, true));
        QCOMPARE(sharedClassroom.rosters.size(), 1);
        QVERIFY(sharedClassroom.allOnGuiThread);
        QCOMPARE(shared.videoModelArray().size(), 2);
        // The separate instance of the other tests hears nothing meanwhile.
        QVERIFY(classroom->rosters.isEmpty());
        // Detach and hang up so the shared instance holds no pointer to this stack classroom once
        // the test returns.
        shared.setDelegate(nullptr);
        shared.hangup();
    }

    void startPassesTheSettingsAndRunsTheBlockOnce()
    {
        // A clean script, so the single initWithSettings call below is the one this new util
        // makes.
        reset();
        const QString extId = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
        // The settings' ext id is what the start must pass on as its first argument.
        KTSettings::sharedInstance().xylinkExtId = extId;
        XYLinkUtil fresh;
        // The default bound on waiting for the start report is 10000 ms; it is lowered to 100
        // below so the test waits less.
        QCOMPARE(fresh.startTimeout(), 10000);
        // Before initWithBlock the util holds no SDK pointer.
        QVERIFY(!fresh.linkSDK());
        fresh.setStartTimeout(100);
        int started = 0;
        fresh.initWithBlock([&] { ++started; });
        // After initWithBlock the util points at the SDK singleton and is its delegate, even
        // before the start report arrives.
        QCOMPARE(fresh.linkSDK(), XYLinkSDK::sharedXYLinkSDK());
        QCOMPARE(XYLinkSDK::sharedXYLinkSDK()->delegate(), static_cast<XYLinkSDKDelegate *>(&fresh));
        QCOMPARE(fresh.rosterRange(), (KTRange{0, 5}));
        // No roster yet, so neither the teacher record nor the content record exists.
        QVERIFY(!fresh.speakerVideoModel() && !fresh.contentVideoModel());

        const QList<RecordedCall> calls = recordedCalls(QStringLiteral("initWithSettings"));
        QCOMPARE(calls.size(), 1);
        // Expected arguments are the ext id, 3 and true, in that order.
        QCOMPARE(calls[0].arguments, QVariantList({extId, 3, true}));

        // The block runs once the start report arrives, which may be after initWithBlock returns,
        // hence QTRY.
        QTRY_COMPARE(started, 1);
        QVERIFY(isStarted());
        // Past the bound, whose timer could run the block a second time.
        QVERIFY(hvtest::waitPastTimers(fresh.startTimeout()));
        QCOMPARE(started, 1);
        // Clear the ext id so later tests start with an empty one.
        KTSettings::sharedInstance().xylinkExtId.clear();
    }

    void startThatNeverReportsGoesOnAfterTheBound_data()
    {
        // Both rows make the start never count as reported: the SDK either stays silent or reports
        // failure.
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("never reports") << Outcome::NeverReport;
        QTest::newRow("fails") << Outcome::Fail;
    }
    void startThatNeverReportsGoesOnAfterTheBound()
    {
        QFETCH(Outcome, outcome);
        reset();
        // The outcome must be set before the util starts so its start gets it.
        setStartOutcome(outcome);
        XYLinkUtil fresh;
        fresh.setStartTimeout(50);
        int started = 0;
        // The warning must be logged exactly when the bound expires; QTest fails the row if it is
        // missing.
        QTest::ignoreMessage(QtWarningMsg, "video-meeting SDK did not report its start; going on without it");
        fresh.initWithBlock([&] { ++started; });
        // The block does not run inside initWithBlock, even when the start fails.
        QCOMPARE(started, 0);
        QTRY_COMPARE(started, 1);
        // The script's start state stays false in both rows, yet the block has run.
        QVERIFY(!isStarted());
        // The bound ran the block; the SDK has nothing left to report that could run it again.
        QVERIFY(flush());
        QCOMPARE(started, 1);
    }

    void destroyedUtilLeavesTheSdk()
    {
        // A second util started while the test's util exists takes the SDK's delegate over.
        auto other = std::make_unique<XYLinkUtil>();
        other->initWithBlock({});
        other.reset();
        // Destroying the current delegate leaves the SDK with none, not with the test's own util.
        QVERIFY(!XYLinkSDK::sharedXYLinkSDK()->delegate());
        deliverNetworkDetectionFinished(1); // nobody to hear it, nothing to crash
        QVERIFY(flush());
    }

    void rosterIsSplitIntoTeacherContentAndOthers()
    {
        // The teacher and the content sender in the middle of the roster.
        XYLinkSDKRosterInfo info;
        // Nine records: students 0 and 1, the teacher, students 2 and 3, the content sender, then
        // students 4 to 6; the students sit at pids 100 plus their index.
        info.elements << student(0) << student(1)
                      << element(TeacherPid, QStringLiteral("T"), QStringLiteral("teacher-dev"))
                      << student(2) << student(3)
                      << element(ContentPid, QStringLiteral("C"), QStringLiteral("screen-dev"))
                      << student(4) << student(5) << student(6);
        // The content record is picked by this pid, not by its place in the list.
        info.contentSenderPid = ContentPid;
        deliver(info);

        QCOMPARE(classroom->rosters.size(), 1);
        // The classroom gets all nine records in roster order, teacher and content included, so
        // index 2 is the teacher and index 5 the content sender.
        const QList<KTVideoModelPtr> given = classroom->rosters[0];
        QCOMPARE(given.size(), 9);
        QCOMPARE(given[2]->participantId(), TeacherPid);
        QCOMPARE(given[2]->callNumber(), QStringLiteral("T"));
        QCOMPARE(given[2]->deviceId(), QStringLiteral("teacher-dev"));

        // The others keep roster order with the teacher and content sender removed, so student 2
        // moves up to index 2.
        QCOMPARE(pidsOf(util->videoModelArray()), studentPids({0, 1, 2, 3, 4, 5, 6}));
        QVERIFY(util->hasVideoModelArray());
        // The same records the classroom marked, not copies.
        QCOMPARE(util->speakerVideoModel(), given[2]);
        QCOMPARE(util->contentVideoModel(), given[5]);
        QCOMPARE(util->videoModelArray()[0], given[0]);
        // The map holds a call number for every record, teacher and content sender included.
        QCOMPARE(util->participantMap().size(), 9);
        QCOMPARE(util->participantMap().value(104), QStringLiteral("S4"));
        QCOMPARE(util->participantMap().value(ContentPid), QStringLiteral("C"));

        const QList<LayoutRequest> requests = layoutRequests();
        QCOMPARE(requests.size(), 1);
        const XYLinkSDKCustomLayoutInfo &layout = requests[0].layoutInfo;
        QVERIFY(!requests[0].forceRequest);
        QCOMPARE(layout.layoutMode, 0);
        // The default window {0, 5} shows students 0 to 4 of the seven, then the teacher and the
        // content sender last.
        QCOMPARE(pidsOf(layout), studentPids({0, 1, 2, 3, 4}) << TeacherPid << ContentPid);
        // Students and content are asked for at 640x360 and the teacher at 1280x720; the last two
        // fields are zero in all three.
        QCOMPARE(layout.elements[0], (XYLinkSDKCustomLayoutElement{100, 640, 360, 0, 0}));
        QCOMPARE(layout.elements[5], (XYLinkSDKCustomLayoutElement{TeacherPid, 1280, 720, 0, 0}));
        QCOMPARE(layout.elements[6], (XYLinkSDKCustomLayoutElement{ContentPid, 640, 360, 0, 0}));
    }

    void rosterIsNotSplitWithoutADelegate_data()
    {
        QTest::addColumn<bool>("destroyDelegate");
        QTest::newRow("never set") << false;
        QTest::newRow("delegate destroyed") << true;
    }
    void rosterIsNotSplitWithoutADelegate()
    {
        QFETCH(bool, destroyDelegate);
        // Two ways to end up with no delegate: destroying the classroom or detaching it.
        if (destroyDelegate)
            classroom.reset();
        else
            util->setDelegate(nullptr);
        QVERIFY(!util->delegate());

        // Seven students with a teacher and a content sender, nine records in all.
        deliver(roster(7, true, true));
        QVERIFY(!util->hasVideoModelArray());
        QVERIFY(util->videoModelArray().isEmpty());
        QVERIFY(!util->speakerVideoModel());
        // The content record and the map come before the delegate is asked.
        QVERIFY(util->contentVideoModel());
        QCOMPARE(util->contentVideoModel()->participantId(), ContentPid);
        // All nine records land in the map even though no split took place.
        QCOMPARE(util->participantMap().size(), 9);
        // No roster taken yet: no window to request.
        QVERIFY(layoutRequests().isEmpty());
    }

    void anUntakenRosterKeepsThePreviousSplit()
    {
        // The first roster is split, giving seven others and a window of students 0 to 4.
        deliver(roster(7, true, true));
        const QList<KTVideoModelPtr> before = util->videoModelArray();
        // The classroom is gone, so the next roster cannot be split.
        classroom.reset();
        deliver(roster(2, true));
        QCOMPARE(util->videoModelArray(), before);
        // The newest layout request still shows the earlier window over the seven kept others.
        QCOMPARE(pidsOf(lastRequest().layoutInfo), studentPids({0, 1, 2, 3, 4}) << TeacherPid << ContentPid);
    }

    void teacherAndContentOutliveReportsWithoutThem()
    {
        // Three students plus a teacher and a content sender give both records.
        deliver(roster(3, true, true));
        const KTVideoModelPtr teacher = util->speakerVideoModel();
        const KTVideoModelPtr content = util->contentVideoModel();
        QVERIFY(teacher && content);

        // A roster without them changes the others but keeps the earlier teacher and content
        // records.
        deliver(roster(4)); // neither teacher nor content sender
        QCOMPARE(util->speakerVideoModel(), teacher);
        QCOMPARE(util->contentVideoModel(), content);
        QCOMPARE(pidsOf(util->videoModelArray()), studentPids({0, 1, 2, 3}));
        // The kept teacher and content records are still appended after the four students in the
        // layout.
        QCOMPARE(pidsOf(lastRequest().layoutInfo), studentPids({0, 1, 2, 3}) << TeacherPid << ContentPid);

        // Of several teacher records the last one wins.
        classroom->teacherPids = {101, 103};
        // With the classroom treating pids 101 and 103 as teachers, both leave the others, leaving
        // students 0 and 2.
        deliver(roster(4));
        QCOMPARE(util->speakerVideoModel()->participantId(), 103);
        QCOMPARE(pidsOf(util->videoModelArray()), studentPids({0, 2}));
    }

    void hangupClearsTheCall()
    {
        // Build up every piece of call state the hang-up must clear: a call, a split roster, an
        // on-stage record and a window at {4, 5}.
        util->makeCall(QStringLiteral("9100001234"));
        deliver(roster(7, true, true));
        // Player id 3 matches student 3's device, so the lookup below finds an on-stage record.
        classroom->playerId = 3;
        util->setHasUpPlatformer(true);
        util->obtainUpplatformModel();
        util->getVideoWithRange(4, 5);
        QVERIFY(util->upPlatformModel());
        // Drop records so that only the hang-up's own SDK call is left to check.
        clearRecords();

        util->hangup();
        QVERIFY(util->videoModelArray().isEmpty());
        QVERIFY(!util->hasVideoModelArray());
        QVERIFY(!util->speakerVideoModel());
        QVERIFY(!util->contentVideoModel());
        QVERIFY(!util->upPlatformModel());
        QVERIFY(!util->hasUpPlatformer());
        // The window returns to its default {0, 5} instead of keeping {4, 5}.
        QCOMPARE(util->rosterRange(), (KTRange{0, 5}));
        QVERIFY(util->participantMap().isEmpty());
        // Exactly one SDK operation: the hang-up itself.
        QCOMPARE(recordedOperations(), QStringList{QStringLiteral("hangup")});

        // The local hang-up's own call-state report is not a course that is over.
        QVERIFY(flush());
        QVERIFY(!classroom->events.contains(QStringLiteral("courseOver")));
        // No roster since the hang-up: nothing to request.
        util->refreshCurrentVideos();
        util->nextVideos();
        QVERIFY(layoutRequests().isEmpty());
    }

    void window_data()
    {
        QTest::addColumn<int>("others");
        // For "next" and "refresh" the location and length columns set rosterRange before the call
        // instead of being arguments.
        QTest::addColumn<QString>("action"); // "get": getVideoWithRange(L, N); "next", "refresh"
                                             // start from rosterRange {L, N}
        QTest::addColumn<quint64>("location");
        QTest::addColumn<quint64>("length");
        QTest::addColumn<KTRange>("range");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<bool>("forced");

        // Students are numbered 0 up to others minus 1; a window of length N starting at L takes
        // min(N, others) of them, wrapping past the end.
        QTest::newRow("7 at {0,5}") << 7 << "get" << 0ull << 5ull << KTRange{0, 5} << QList<int>{0, 1, 2, 3, 4} << false;
        // From index 5 of seven: 5, 6, then wrapping to 0, 1, 2.
        QTest::newRow("7 at {5,5} wraps") << 7 << "get" << 5ull << 5ull << KTRange{5, 5} << QList<int>{5, 6, 0, 1, 2} << false;
        // nextVideos moves the location on by one, from 5 to 6, and keeps length 5.
        QTest::newRow("7 next from {5,5}") << 7 << "next" << 5ull << 5ull << KTRange{6, 5} << QList<int>{6, 0, 1, 2, 3} << false;
        // Moving on from 6 reaches 7, the count of others, so the window restarts at {0, 5}.
        QTest::newRow("7 next from {6,5} restarts") << 7 << "next" << 6ull << 5ull << KTRange{0, 5} << QList<int>{0, 1, 2, 3, 4} << false;
        // nextVideos sets the length to 5 whatever it was, so {1, 2} becomes {2, 5}.
        QTest::newRow("7 next keeps length 5") << 7 << "next" << 1ull << 2ull << KTRange{2, 5} << QList<int>{2, 3, 4, 5, 6} << false;
        QTest::newRow("7 at {3,2}") << 7 << "get" << 3ull << 2ull << KTRange{3, 2} << QList<int>{3, 4} << false;
        // A zero length is kept and gives an empty window, with the request still made.
        QTest::newRow("7 at {6,0}") << 7 << "get" << 6ull << 0ull << KTRange{6, 0} << QList<int>{} << false;
        // A location of 9, past the seven others, restarts at {0, 5} regardless of the requested
        // length.
        QTest::newRow("7 past the end restarts") << 7 << "get" << 9ull << 2ull << KTRange{0, 5} << QList<int>{0, 1, 2, 3, 4} << false;
        // A location equal to the count is also past the end.
        QTest::newRow("7 at the size restarts") << 7 << "get" << 7ull << 5ull << KTRange{0, 5} << QList<int>{0, 1, 2, 3, 4} << false;
        QTest::newRow("7 refresh at {5,5}") << 7 << "refresh" << 5ull << 5ull << KTRange{5, 5} << QList<int>{5, 6, 0, 1, 2} << true;
        // A refresh keeps the location, sets the length to 5 and forces the request; {4, 2}
        // becomes {4, 5}, taking 4, 5, 6, 0, 1.
        QTest::newRow("7 refresh takes 5") << 7 << "refresh" << 4ull << 2ull << KTRange{4, 5} << QList<int>{4, 5, 6, 0, 1} << true;
        QTest::newRow("3 at {0,5}") << 3 << "get" << 0ull << 5ull << KTRange{0, 5} << QList<int>{0, 1, 2} << false;
        // Only three others, so the five-wide window holds three: 1, 2, then wrapping to 0.
        QTest::newRow("3 at {1,5}") << 3 << "get" << 1ull << 5ull << KTRange{1, 5} << QList<int>{1, 2, 0} << false;
        QTest::newRow("3 at {2,5}") << 3 << "get" << 2ull << 5ull << KTRange{2, 5} << QList<int>{2, 0, 1} << false;
        // Moving from 2 to 3 reaches the count of three, so the window restarts.
        QTest::newRow("3 next from {2,5}") << 3 << "next" << 2ull << 5ull << KTRange{0, 5} << QList<int>{0, 1, 2} << false;
        QTest::newRow("2 at {0,5}") << 2 << "get" << 0ull << 5ull << KTRange{0, 5} << QList<int>{0, 1} << false;
        QTest::newRow("2 at {1,5}") << 2 << "get" << 1ull << 5ull << KTRange{1, 5} << QList<int>{1, 0} << false;
        QTest::newRow("2 refresh at {1,5}") << 2 << "refresh" << 1ull << 5ull << KTRange{1, 5} << QList<int>{1, 0} << true;
        QTest::newRow("5 at {4,5}") << 5 << "get" << 4ull << 5ull << KTRange{4, 5} << QList<int>{4, 0, 1, 2, 3} << false;
        // With no others every location is past the end: the range restarts at {0, 5} and the
        // window is empty, but a request is still sent.
        QTest::newRow("0 others") << 0 << "get" << 2ull << 3ull << KTRange{0, 5} << QList<int>{} << false;
        QTest::newRow("0 others refresh") << 0 << "refresh" << 0ull << 5ull << KTRange{0, 5} << QList<int>{} << true;
    }
    void window()
    {
        QFETCH(int, others);
        QFETCH(QString, action);
        QFETCH(quint64, location);
        QFETCH(quint64, length);
        QFETCH(KTRange, range);
        QFETCH(QList<int>, expected);
        QFETCH(bool, forced);

        deliver(roster(others));
        // Drop the roster's own request so only the action's request is counted.
        clearRecords();
        if (action == QLatin1String("get")) {
            util->getVideoWithRange(location, length);
        } else {
            util->setRosterRange({location, length});
            if (action == QLatin1String("next"))
                util->nextVideos();
            else
                util->refreshCurrentVideos();
        }
        QCOMPARE(util->rosterRange(), range);
        QCOMPARE(layoutRequests().size(), 1);
        // With roster(others) there is no teacher or content record, so the layout holds only the
        // window's students.
        QCOMPARE(pidsOf(lastRequest().layoutInfo), studentPids(expected));
        QCOMPARE(lastRequest().forceRequest, forced);
    }

    void windowRestartsWhenTheOthersShrinkToNone_data()
    {
        QTest::addColumn<bool>("onStage");
        QTest::newRow("teacher and content") << false;
        QTest::newRow("teacher, content and on stage") << true;
    }
    void windowRestartsWhenTheOthersShrinkToNone()
    {
        QFETCH(bool, onStage);
        // Eight students with a teacher and a content sender.
        deliver(roster(8, true, true));
        util->getVideoWithRange(3, 5);
        // Window {3, 5} over eight: students 3 to 7, then the teacher and the content sender.
        QCOMPARE(pidsOf(lastRequest().layoutInfo), studentPids({3, 4, 5, 6, 7}) << TeacherPid << ContentPid);
        KTVideoModelPtr stage;
        if (onStage) {
            // Index 6 of the others is student 6, pid 106.
            stage = util->videoModelArray()[6];
            util->setUpPlatformModel(stage); // the classroom's record stays until it clears it
        }

        clearRecords();
        // The new roster has only the teacher and the content sender, so the others become empty.
        deliver(roster(0, true, true));
        QVERIFY(util->videoModelArray().isEmpty());
        QCOMPARE(util->rosterRange(), (KTRange{0, 5}));
        // With no others the layout keeps the teacher and the content sender and adds the on-stage
        // record, even though pid 106 is no longer in the roster.
        QList<qint64> expected{TeacherPid, ContentPid};
        if (onStage)
            expected << 106;
        QCOMPARE(pidsOf(lastRequest().layoutInfo), expected);
    }

    void teacherContentAndStageFollowTheWindow()
    {
        deliver(roster(7, true, true));
        // Player id 2 matches student 2's device id, which makes pid 102 the on-stage record.
        classroom->playerId = 2; // "dev-2"
        util->setHasUpPlatformer(true);
        util->obtainUpplatformModel();
        clearRecords();

        // The on-stage record comes again even though the window already holds it.
        util->refreshCurrentVideos();
        util->getVideoWithRange(1, 2);
        const QList<LayoutRequest> requests = layoutRequests();
        QCOMPARE(requests.size(), 2);
        // Refresh keeps location 0 with length 5 and is forced; 102 comes after the content sender
        // although it is already the window's third element.
        QCOMPARE(pidsOf(requests[0].layoutInfo), studentPids({0, 1, 2, 3, 4}) << TeacherPid << ContentPid << 102);
        QVERIFY(requests[0].forceRequest);
        // The window {1, 2} holds students 1 and 2 and is not forced; the on-stage 102 is appended
        // again.
        QCOMPARE(pidsOf(requests[1].layoutInfo), studentPids({1, 2}) << TeacherPid << ContentPid << 102);
        QVERIFY(!requests[1].forceRequest);
    }

    void onStageLookup_data()
    {
        QTest::addColumn<QStringList>("deviceIds");
        QTest::addColumn<qint64>("playerId");
        // Matching is by a run of digits whose value equals the player id, so leading zeros still
        // match but a longer number containing it does not.
        QTest::addColumn<int>("found"); // index among the others, -1 none

        QTest::newRow("exact") << QStringList{"a1", "12", "b3"} << 12ll << 1;
        QTest::newRow("digits inside") << QStringList{"x", "dev-0012-mac"} << 12ll << 1;
        // Only "dev12" has a digit run equal to 12; 123 and 512 are different numbers.
        QTest::newRow("12 is not in 123 nor 512") << QStringList{"dev123", "512@DESK", "dev12"} << 12ll << 2;
        QTest::newRow("longer number only") << QStringList{"dev120", "3120"} << 12ll << -1;
        QTest::newRow("separated by letters") << QStringList{"9x12y7"} << 12ll << 0;
        // "a0012" reads as 12 and comes before "dev-12", so index 0 wins.
        QTest::newRow("leading zeros") << QStringList{"a0012", "dev-12"} << 12ll << 0;
        QTest::newRow("first match wins") << QStringList{"12a", "12b"} << 12ll << 0;
        QTest::newRow("none") << QStringList{"a1", "b2"} << 12ll << -1;
        // A player id of 0 matches nothing, not even the device id "0".
        QTest::newRow("no player id") << QStringList{"dev-10", "0"} << 0ll << -1;
        // A negative id matches nothing; the '-' in "-5" is not read as a sign.
        QTest::newRow("negative id") << QStringList{"dev-5", "-5"} << -5ll << -1;
    }
    void onStageLookup()
    {
        QFETCH(QStringList, deviceIds);
        QFETCH(qint64, playerId);
        QFETCH(int, found);

        XYLinkSDKRosterInfo info;
        for (int i = 0; i < deviceIds.size(); ++i)
            info.elements << element(100 + i, QStringLiteral("S%1").arg(i), deviceIds[i]);
        util->setHasUpPlatformer(true);
        classroom->playerId = playerId;
        // The roster report runs the lookup by itself.
        deliver(info);

        // The classroom is asked for the player id exactly once per roster report.
        QCOMPARE(classroom->playerIdQuestions, 1);
        // The util keeps whatever id the classroom answered, whether or not a device matched.
        QCOMPARE(util->upPlatformerPlayerId(), playerId);
        if (found < 0) {
            QVERIFY(!util->upPlatformModel());
            QVERIFY(!util->hasUpPlatformer());
            // No match: the layout holds only the students, nothing appended for the stage.
            QCOMPARE(lastRequest().layoutInfo.elements.size(), deviceIds.size());
        } else {
            QCOMPARE(util->upPlatformModel(), util->videoModelArray()[found]);
            QVERIFY(util->hasUpPlatformer());
            // Match: the on-stage record's pid is the last layout element.
            QCOMPARE(pidsOf(lastRequest().layoutInfo).constLast(), 100 + found);
        }
    }

    void onStageLookupIsSkipped_data()
    {
        QTest::addColumn<int>("others");
        QTest::addColumn<bool>("hasUpPlatformer");
        // Two cases where the lookup must not run: no others at all, or nobody marked as on stage.
        QTest::newRow("no others") << 0 << true;
        QTest::newRow("nobody on stage") << 3 << false;
    }
    void onStageLookupIsSkipped()
    {
        QFETCH(int, others);
        QFETCH(bool, hasUpPlatformer);
        deliver(roster(others, true));
        // A record not in the roster, to show the lookup neither replaced nor cleared it.
        const auto kept = std::make_shared<KTVideoModel>();
        kept->setParticipantId(555);
        util->setUpPlatformModel(kept);
        util->setHasUpPlatformer(hasUpPlatformer);
        classroom->playerId = 1;
        util->obtainUpplatformModel();
        // The classroom was never asked, so the kept record and flag must be unchanged.
        QCOMPARE(classroom->playerIdQuestions, 0);
        QCOMPARE(util->upPlatformModel(), kept);
        QCOMPARE(util->hasUpPlatformer(), hasUpPlatformer);
    }

    void onStageLookupWithoutADelegateClearsTheStage()
    {
        deliver(roster(3));
        // Without a delegate no player id can be asked for, so the id falls back to 0.
        util->setDelegate(nullptr);
        // Device ids full of zeros: an unknown id must not pick one of them.
        QList<KTVideoModelPtr> others = util->videoModelArray();
        // "dev-100" ends in a run of zeros only as part of 100; with player id 0 it must still not
        // be picked.
        others[1]->setDeviceId(QStringLiteral("dev-100"));
        util->setHasUpPlatformer(true);
        util->obtainUpplatformModel();
        QCOMPARE(util->upPlatformerPlayerId(), 0);
        QVERIFY(!util->upPlatformModel());
        // A failed lookup clears both the record and the flag.
        QVERIFY(!util->hasUpPlatformer());
    }

    void hostMute_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("chairman");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("micMuted");
        QTest::addColumn<bool>("answersDisabled");
        // Event text ends with the microphone's state at the moment the classroom hears it; "(mic
        // open)" on a mute shows the classroom is told before the switch.
        QTest::addColumn<QStringList>("heard");
        // Arguments of the SDK's microphone switch calls; host-side switches send 0.
        QTest::addColumn<QList<int>>("switches");
        QTest::addColumn<bool>("mutedAfter");

        const QString open = QStringLiteral(" (mic open)");
        const QString muted = QStringLiteral(" (mic muted)");
        QTest::newRow("mute open") << "mute" << false << false << false << true
                                   << QStringList{"muted 1" + open} << QList<int>{0} << true;
        QTest::newRow("mute already muted") << "mute" << false << false << true << true
                                            << QStringList{} << QList<int>{} << true;
        QTest::newRow("mute chairman unlocked") << "mute" << true << false << false << true
                                                << QStringList{"muted 1" + open} << QList<int>{0} << true;
        QTest::newRow("mute locked not chairman") << "mute" << false << true << false << true
                                                  << QStringList{"muted 1" + open} << QList<int>{0} << true;
        QTest::newRow("mute chairman locked") << "mute" << true << true << false << true
                                              << QStringList{"disabled 1" + open} << QList<int>{0} << true;
        QTest::newRow("mute chairman locked, muted") << "mute" << true << true << true << true
                                                     << QStringList{"disabled 1" + muted} << QList<int>{} << true;
        QTest::newRow("mute chairman locked, optional unanswered") << "mute" << true << true << false << false
                                                                   << QStringList{} << QList<int>{0} << true;
        QTest::newRow("unmute open") << "unmute" << false << false << false << true
                                     << QStringList{} << QList<int>{} << false;
        QTest::newRow("unmute chairman locked open") << "unmute" << true << true << false << true
                                                     << QStringList{} << QList<int>{} << false;
        QTest::newRow("unmute muted") << "unmute" << false << false << true << true
                                      << QStringList{"muted 0" + muted} << QList<int>{0} << false;
        QTest::newRow("unmute chairman locked") << "unmute" << true << true << true << true
                                                << QStringList{"disabled 0" + muted} << QList<int>{0} << false;
        QTest::newRow("unmute chairman locked, optional unanswered") << "unmute" << true << true << true << false
                                                                     << QStringList{} << QList<int>{0} << false;
        QTest::newRow("other operation") << "lock" << true << true << false << true
                                         << QStringList{} << QList<int>{} << false;
    }
    void hostMute()
    {
        QFETCH(QString, operation);
        QFETCH(bool, chairman);
        QFETCH(bool, locked);
        QFETCH(bool, micMuted);
        QFETCH(bool, answersDisabled);
        QFETCH(QStringList, heard);
        QFETCH(QList<int>, switches);
        QFETCH(bool, mutedAfter);

        // The starting microphone state comes from the script, not from util.
        setMicMuted(micMuted);
        classroom->answersMicrophoneDisabled = answersDisabled;
        // The three fields are the operation, whether the sender is chairman and whether the lock
        // is set.
        deliverConfMgmt({operation, chairman, locked});
        QVERIFY(flush());
        QCOMPARE(classroom->events, heard);
        QCOMPARE(changeMicStates(), switches);
        QCOMPARE(util->isMicrophoneMute(), mutedAfter);
    }

    void hostMuteWithoutADelegateStillSwitches()
    {
        util->setDelegate(nullptr);
        // The host mute still switches the microphone with nobody to tell.
        XYLinkSDKScript::hostMute();
        QVERIFY(flush());
        QVERIFY(util->isMicrophoneMute());
        // The unmute gets true for both flags, a chairman with the lock set.
        hostUnmute(true, true);
        QVERIFY(flush());
        QVERIFY(!util->isMicrophoneMute());
        // Both host-side switches send 0.
        QCOMPARE(changeMicStates(), (QList<int>{0, 0}));
    }

    void courseOver_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("over");
        // State 1 with "424" anywhere in the reason is the course ending.
        QTest::newRow("ended 424") << 1 << "424" << true;
        QTest::newRow("ended, 424 inside") << 1 << "CONF_END_424_COURSE" << true;
        QTest::newRow("ended other reason") << 1 << "LOCAL_HANGUP" << false;
        QTest::newRow("ended no reason") << 1 << "" << false;
        // The digits must be contiguous; "42 4" does not count.
        QTest::newRow("ended split digits") << 1 << "42 4" << false;
        // Any state other than 1 never counts, whatever the reason says.
        QTest::newRow("connected 424") << 3 << "424" << false;
        QTest::newRow("connecting 424") << 2 << "424" << false;
    }
    void courseOver()
    {
        QFETCH(int, state);
        QFETCH(QString, reason);
        QFETCH(bool, over);
        deliverCallState({QStringLiteral("9100001234")}, state, reason);
        QVERIFY(flush());
        QCOMPARE(classroom->events.contains(QStringLiteral("courseOver")), over);
        // When over, "courseOver" is the only event; otherwise none at all.
        QCOMPARE(classroom->events.size(), over ? 1 : 0);
    }

    void remoteEndOfCourseReachesTheClassroom()
    {
        util->makeCall(QStringLiteral("9100001234"));
        // makeCall passes the number and 0.
        QCOMPARE(recordedCalls(QStringLiteral("makeCall"))[0].arguments,
                 QVariantList({QStringLiteral("9100001234"), 0}));
        QVERIFY(flush());
        // A remote hang-up with reason "424" must reach the classroom as the course ending, unlike
        // the local hang-up in hangupClearsTheCall.
        remoteHangup(QStringLiteral("424"));
        QVERIFY(flush());
        QCOMPARE(classroom->events, QStringList{QStringLiteral("courseOver")});
    }

    void streamsCarryCallNumbersFromTheRoster()
    {
        // Two students and a teacher; pid 101 is student 1 with call number "S1".
        deliver(roster(2, true));
        // The first three fields are pid, call number and device id; 101 is in the roster, 999 is
        // not.
        const Participant known{101, QStringLiteral("S1"), QStringLiteral("dev-1"), 9001, QStringLiteral("Amy"), 6};
        const Participant unknown{999, QStringLiteral("X"), QStringLiteral("dev-x"), 9002, QStringLiteral("Zed"), 3};
        const XYLinkSDKLayoutInfoPtr a = streamOf(known);
        const XYLinkSDKLayoutInfoPtr b = streamOf(unknown);
        // Both streams arrive in one report; the classroom must get them as one list, in order.
        deliverVideoStreams({a, b});
        QVERIFY(flush());

        QCOMPARE(classroom->streams.size(), 1);
        const QList<KTVideoModelPtr> models = classroom->streams[0];
        QCOMPARE(models.size(), 2);
        QCOMPARE(models[0]->layoutInfo(), a);
        QCOMPARE(models[0]->callNumber(), QStringLiteral("S1"));
        QCOMPARE(models[1]->layoutInfo(), b);
        // A pid not in the participant map gives an empty call number.
        QVERIFY(models[1]->callNumber().isEmpty());
        QCOMPARE(models[1]->participantId(), 0); // stream records carry the id in layoutInfo only

        util->setDelegate(nullptr);
        // Without a delegate a stream report reaches nobody, so the count stays at 1.
        deliverVideoStreams({a});
        QVERIFY(flush());
        QCOMPARE(classroom->streams.size(), 1);
    }

    void networkDetectionIsPassedOn()
    {
        deliverNetworkDetectionFinished(4);
        deliverConnectState(0);
        deliverAccountKickedOut();
        deliverCallFailed(5, QStringLiteral("BUSY"));
        deliverNetworkIndicatorLevel(2);
        deliverDeviceListChange(1);
        QVERIFY(flush());
        // Of the six reports only the network detection result reaches the classroom.
        QCOMPARE(classroom->events, QStringList{QStringLiteral("detection")});
    }

    void callbacksFromAnotherThreadRunOnTheGuiThread()
    {
        // Callbacks are called straight on util from a worker thread, not delivered through the
        // script.
        QThread *worker = QThread::create([this] {
            util->xyLinkSDKOnRosterChanged(roster(3, true));
            util->xyLinkSDKOnNetworkDetectionFinished(1);
            util->xyLinkSDKOnCallStateChangeWithInfo({}, 1, QStringLiteral("424"));
        });
        worker->start();
        QVERIFY(worker->wait(5000));
        delete worker;
        // Results reach the classroom later, hence QTRY; all three arrive, in the order they were
        // called.
        QTRY_COMPARE(classroom->events.size(), 3);
        QVERIFY(classroom->allOnGuiThread);
        QCOMPARE(classroom->events,
                 (QStringList{QStringLiteral("roster 4"), QStringLiteral("detection"), QStringLiteral("courseOver")}));
        // The roster was also split on the GUI thread, leaving the three students as others.
        QCOMPARE(pidsOf(util->videoModelArray()), studentPids({0, 1, 2}));
    }

    void delegateLapsesWithTheClassroom()
    {
        auto widget = std::make_unique<WidgetClassroom>();
        util->setDelegate(widget.get());
        // The delegate pointer is the widget itself, seen as an XYLinkUtilDelegate.
        QCOMPARE(util->delegate(), static_cast<XYLinkUtilDelegate *>(widget.get()));
        widget.reset();
        // Destroying the widget alone is enough to clear the delegate; nothing detached it.
        QVERIFY(!util->delegate());
        deliverNetworkDetectionFinished(1);
        XYLinkSDKScript::hostMute();
        QVERIFY(flush());
        // With no delegate the host mute still switches the microphone once.
        QCOMPARE(changeMicStates(), QList<int>{0});

        // A copy is a delegate of its own: it does not keep the original alive.
        auto original = std::make_unique<FakeClassroom>();
        // The copy is made from the original before it becomes the delegate and outlives it.
        FakeClassroom copy(*original);
        util->setDelegate(original.get());
        original.reset();
        // The copy does not stand in: the delegate is empty once the original is gone.
        QVERIFY(!util->delegate());
    }

    void loginStoresThePlayerId()
    {
        util->loginWithUserId(QStringLiteral("1024"), QStringLiteral("Lin"));
        // The user id and nickname go to the SDK as given.
        QCOMPARE(recordedCalls(QStringLiteral("loginExternalAccount"))[0].arguments,
                 QVariantList({QStringLiteral("1024"), QStringLiteral("Lin")}));
        QVERIFY(flush());
        // The player id comes from the login result, which flush delivers.
        QCOMPARE(KTUserModel::sharedInstance().playerId(), userIdForExternalAccount(QStringLiteral("1024")));

        // A failed login is not told apart: its id (0) becomes the player id.
        setLoginOutcome(Outcome::Fail);
        util->loginWithUserId(QStringLiteral("1025"), QStringLiteral("Mo"));
        QVERIFY(flush());
        // A failed login overwrites the earlier player id with 0.
        QCOMPARE(KTUserModel::sharedInstance().playerId(), 0);
    }

    void logoutLogsTheSharedUserInAgain_data()
    {
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<qint64>("userId");
        QTest::addColumn<bool>("loginAgain");
        // 2147483648 is larger than a 32-bit signed int can hold, so it checks that the id is
        // passed in full as its decimal string.
        QTest::newRow("succeeds") << Outcome::Succeed << 2147483648ll << true;
        QTest::newRow("fails") << Outcome::Fail << 77ll << false;
        QTest::newRow("never reports") << Outcome::NeverReport << 77ll << false;
        // A user id of 0 means there is nobody to log in again, even after a successful logout.
        QTest::newRow("no user") << Outcome::Succeed << 0ll << false;
    }
    void logoutLogsTheSharedUserInAgain()
    {
        QFETCH(Outcome, outcome);
        QFETCH(qint64, userId);
        QFETCH(bool, loginAgain);
        KTUserModel &user = KTUserModel::sharedInstance();
        user.setId(userId);
        user.setNickname(QStringLiteral("Lin B."));
        // The outcome must be set before logout so the logout result carries it.
        setLogoutOutcome(outcome);

        util->logout();
        QVERIFY(flush());
        // A second flush lets the new login, if any, report its result.
        QVERIFY(flush()); // the new login's own result
        if (!loginAgain) {
            // Failure, no report or no user: the only SDK operation is the logout.
            QCOMPARE(recordedOperations(), QStringList{QStringLiteral("logout")});
            return;
        }
        QCOMPARE(recordedOperations(),
                 (QStringList{QStringLiteral("logout"), QStringLiteral("loginExternalAccount")}));
        QCOMPARE(recordedCalls(QStringLiteral("loginExternalAccount"))[0].arguments,
                 QVariantList({QStringLiteral("2147483648"), QStringLiteral("Lin B.")}));
        // The new login's result sets the player id, just as loginWithUserId does.
        QCOMPARE(user.playerId(), userIdForExternalAccount(QStringLiteral("2147483648")));
    }

    void deviceSwitches()
    {
        // Microphone: the SDK's switch only toggles; it is sent with 1 for either flag.
        util->setIsMicrophoneMute(true);
        QVERIFY(util->isMicrophoneMute());
        // The second mute sends nothing, so only two switches are recorded.
        util->setIsMicrophoneMute(true); // already muted: left alone
        QVERIFY(util->isMicrophoneMute());
        util->setIsMicrophoneMute(false);
        QVERIFY(!util->isMicrophoneMute());
        // Two toggles, mute then unmute, both sent with 1.
        QCOMPARE(changeMicStates(), (QList<int>{1, 1}));

        util->setIsSpeakerMute(true);
        QVERIFY(util->isSpeakerMute());
        util->setIsSpeakerMute(false);
        QVERIFY(!util->isSpeakerMute());
        const QList<RecordedCall> speaker = recordedCalls(QStringLiteral("enableSpeaker"));
        QCOMPARE(speaker.size(), 2);
        // enableSpeaker gets the same flag as the mute value: true, then false.
        QCOMPARE(speaker[0].arguments, QVariantList{true});
        QCOMPARE(speaker[1].arguments, QVariantList{false});

        util->setIsVideoMute(true);
        QVERIFY(util->isVideoMute());
        util->setIsVideoMute(false);
        QVERIFY(!util->isVideoMute());
        const QList<RecordedCall> video = recordedCalls(QStringLiteral("enableVideo"));
        QCOMPARE(video.size(), 2);
        // enableVideo gets the inverse of the mute value: false, then true.
        QCOMPARE(video[0].arguments, QVariantList{false});
        QCOMPARE(video[1].arguments, QVariantList{true});

        // States are read from the SDK, not remembered here.
        setMicMuted(true);
        setVideoMuted(true);
        // Setting the states in the script is enough for util to report them, with no setter call
        // on util.
        QVERIFY(util->isMicrophoneMute());
        QVERIFY(util->isVideoMute());
    }

    void unstartedUtilDoesNothing()
    {
        // Never started: no initWithBlock, so this util has no SDK pointer.
        XYLinkUtil idle;
        idle.loginWithUserId(QStringLiteral("1"), QStringLiteral("a"));
        idle.logout();
        idle.makeCall(QStringLiteral("1"));
        idle.setIsMicrophoneMute(true);
        idle.setIsSpeakerMute(true);
        idle.setIsVideoMute(true);
        idle.hangup();
        QVERIFY(!idle.isMicrophoneMute() && !idle.isSpeakerMute() && !idle.isVideoMute());
        // None of the calls reached the SDK, and every state reads false.
        QVERIFY(recordedCalls().isEmpty());
    }
};

// Runs every private slot of the class as one test executable.
HV_TEST_MAIN(TestXYLinkUtil)
#include "tst_xylinkutil.moc"
