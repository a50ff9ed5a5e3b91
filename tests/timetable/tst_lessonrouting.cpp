/*
 * Drives KTLessonRouter inside a real main window to check which screen each card button, header
 * entry and stream probe opens. HostScreen is the stack's root and holds the router.
 * RecordingFactory wraps the default screen factory so that each screen made is logged in m_made,
 * and the router's clock is pinned to kNow. Lessons that are running and not interactive start a
 * GET probe to a fake HLS server; its response hook sets the status, a delay or a hold, and
 * probeFinished reports the status, or 0 when there is none. Window, router and the shared
 * current-lesson record outlive each test, so init resets hooks, request logs, the timeout, the
 * clock and reachability, and cleanup waits out any probe, pops to the root and shows a closed
 * window again.
 */
#include "SchoolFixture.h"
#include "Seed.h"
#include "account/KTPersonalViewController.h"
#include "materials/KTPreviewViewController.h"
#include "shell/KTBundle.h"
#include "shell/KTCurrentWindow.h"
#include "shell/KTMainViewController.h"
#include "shell/KTMainWindow.h"
#include "shell/KTMainWindowController.h"
#include "timetable/KTLessonRouter.h"
#include "timetable/KTMeetingViewControllerDelegate.h"
#include "timetable/KTPendingScreenViewController.h"
#include "timetable/models/KTCurrentLessonModel.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using namespace fake::seed;

namespace {

// The timetable's place on the main window's stack: a root screen that routes.
class HostScreen : public KTBaseViewController, public KTMeetingViewControllerDelegate {
    Q_OBJECT
public:
    // Null until setupData runs.
    KTLessonRouter *router = nullptr;
    // Counts the calls made on the host in its meeting-delegate role.
    int courseOver = 0;
    void toastShowCourseOver() override { ++courseOver; }

protected:
    // The host is passed twice. lessonButton expects the delegate given to a meeting screen to be
    // this host.
    void setupData() override { router = new KTLessonRouter(this, this); }
};

// Records which factory operation made each screen, and with what.
struct MadeScreen {
    QString kind;
    std::shared_ptr<KTLessonModel> lesson;
    KTMeetingViewControllerDelegate *delegate = nullptr;
};

// Each override logs the kind, the lesson pointer and the delegate, then calls the base, so the
// real screen is still built and pushed. Only a meeting screen gets a delegate.
class RecordingFactory : public KTLessonScreenFactory {
public:
    explicit RecordingFactory(QList<MadeScreen> *made) : m_made(made) {}
    KTBaseViewController *makeMeetingScreen(const std::shared_ptr<KTLessonModel> &lesson,
                                            KTMeetingViewControllerDelegate *delegate) override
    {
        m_made->append({QStringLiteral("meeting"), lesson, delegate});
        return KTLessonScreenFactory::makeMeetingScreen(lesson, delegate);
    }
    KTBaseViewController *makeAudienceScreen(const std::shared_ptr<KTLessonModel> &lesson) override
    {
        m_made->append({QStringLiteral("audience"), lesson, nullptr});
        return KTLessonScreenFactory::makeAudienceScreen(lesson);
    }
    KTBaseViewController *makeHlsScreen(const std::shared_ptr<KTLessonModel> &lesson) override
    {
        m_made->append({QStringLiteral("hls"), lesson, nullptr});
        return KTLessonScreenFactory::makeHlsScreen(lesson);
    }
    KTBaseViewController *makePlayBackScreen(const std::shared_ptr<KTLessonModel> &lesson) override
    {
        m_made->append({QStringLiteral("playback"), lesson, nullptr});
        return KTLessonScreenFactory::makePlayBackScreen(lesson);
    }

private:
    // The test's own list. The factory only appends to it.
    QList<MadeScreen> *m_made;
};

// The id every hand-made lesson gets. liveClassFillsTheAttendedLessonAfresh adds the entry number
// to it to tell two entries apart.
const qint64 kTestLesson = 8100000001;
// The router's pinned clock. All begin offsets in the tests are counted from it.
const QDateTime kNow(QDate(2024, 5, 1), QTime(10, 0));

} // namespace

// What a card's buttons and the header open, after which requests.
class TestLessonRouting : public QObject {
    Q_OBJECT
    SchoolFixture m_fixture;
    std::unique_ptr<KTMainWindowController> m_window;
    HostScreen *m_host = nullptr;
    QList<MadeScreen> m_made;

    KTBaseNavigationController *stack() const { return m_window->mainViewController(); }
    KTLessonRouter *router() const { return m_host->router; }
    fake::HlsServer &hls() { return m_fixture.school->hls(); }

    KTPendingScreenViewController *top() const
    {
        return qobject_cast<KTPendingScreenViewController *>(stack()->topViewController());
    }
    // The class of the screen on top, or the one its stand-in stands for.
    QString topName() const
    {
        // With fewer than two screens only the timetable is shown. The empty result is what tests
        // expect when nothing opened.
        if (stack()->viewControllers().size() < 2)
            return {};
        if (top())
            return top()->screenName();
        return QString::fromLatin1(stack()->topViewController()->metaObject()->className());
    }

    // Begins beginOffset seconds after kNow and ends 2700 s, 45 minutes, later. Each of the
    // recordings gets its own address.
    std::shared_ptr<KTLessonModel> lesson(const QString &status, qint64 beginOffset, bool interactive,
                                          int recordings = 0) const
    {
        auto l = std::make_shared<KTLessonModel>();
        l->setId(kTestLesson);
        l->setName(QStringLiteral("Test lesson"));
        l->setStatus(status);
        l->setBeginTime(kNow.addSecs(beginOffset));
        l->setEndTime(kNow.addSecs(beginOffset + 2700));
        l->setIsInteractive(interactive);
        QList<std::shared_ptr<KTPlayBackModel>> videos;
        for (int i = 0; i < recordings; ++i) {
            videos << std::make_shared<KTPlayBackModel>();
            videos.last()->setVideoUrl(QStringLiteral("http://127.0.0.1/vod/%1.m3u8").arg(i));
        }
        l->setVideoList(videos);
        return l;
    }

    // Back to the timetable alone on the stack.
    void popToRoot()
    {
        while (stack()->viewControllers().size() > 1) {
            stack()->popViewController();
            // Each pop's animation is waited out before the next pop.
            QTRY_VERIFY(!stack()->isAnimating());
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fixture.start());

        // Set before the window is made, so that the stack's root is a HostScreen. initTestCase
        // checks this below with qobject_cast.
        KTMainViewController::setRootFactory([] { return KTBaseViewController::create<HostScreen>(); });
        // Gives the router a personal centre screen to build, so the header tests have something
        // to open.
        KTLessonScreenFactory::registerScreen(KTLessonScreenFactory::Screen::Personal,
                                              [](const KTLessonScreenFactory::Request &) {
                                                  return KTBaseViewController::create<KTPersonalViewController>();
                                              });
        KTPreviewViewController::registerWithTimetable();
        m_window = std::make_unique<KTMainWindowController>();
        KTCurrentWindow::setCurrentWindowController(m_window.get());
        m_window->showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_window->mainWindow()));
        m_host = qobject_cast<HostScreen *>(stack()->rootViewController());
        QVERIFY(m_host);
        // Swapped in only once the window exists, because the router is created when HostScreen
        // runs setupData.
        router()->setScreenFactory(std::make_unique<RecordingFactory>(&m_made));
        router()->setClock([] { return kNow; });
    }

    void cleanupTestCase()
    {
        // Torn down in reverse order. The registrations are cleared so they do not outlive this
        // test class.
        KTCurrentWindow::setCurrentWindowController(nullptr);
        m_window.reset();
        KTMainViewController::setRootFactory({});
        KTLessonScreenFactory::registerScreen(KTLessonScreenFactory::Screen::Personal, {});
        KTLessonScreenFactory::registerScreen(KTLessonScreenFactory::Screen::Material, {});
    }

    void init()
    {
        m_made.clear();
        hls().setResponseHook({});
        hls().clearRequests();
        m_fixture.rest().setResponseHook({});
        m_fixture.rest().clearRequests();
        // Restored here because some tests shorten the probe timeout.
        router()->setProbeTimeout(KTLessonRouter::kDefaultProbeTimeoutMs);
        router()->setClock([] { return kNow; });
        // Forces the app to count as connected. homeworkFailures turns this off for its offline
        // row.
        KTReachability::sharedInstance().setOverride(true);
    }

    void cleanup()
    {
        // A late probe answer can still push a screen, so the probe has to end before the stack is
        // popped.
        QTRY_VERIFY(!router()->isProbePending());
        popToRoot();
        // aProbeAnsweredAfterTheWindowClosedOpensNothing closes the window, and later tests need
        // it shown.
        if (!m_window->mainWindow()->isVisible()) {
            m_window->showWindow();
            QVERIFY(QTest::qWaitForWindowExposed(m_window->mainWindow()));
        }
    }

    void lessonButton_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("beginOffset"); // seconds from now
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<QString>("own");     // the lesson's own "hls": "none", "own" (on the demo school) or "empty"
        QTest::addColumn<QString>("answer");  // the probed playlist's answer: a status or "timeout"
        QTest::addColumn<int>("recordings");
        QTest::addColumn<QString>("probed");  // "", "default" or "own"
        QTest::addColumn<QString>("opens");   // factory operation, "" for nothing

        const QString in = QStringLiteral("in_class"), over = QStringLiteral("over_class"),
                      wait = QStringLiteral("wait_class");
        // An interactive lesson marked in_class opens the meeting even when its begin time is two
        // hours ahead: the status wins over the clock.
        QTest::newRow("running interactive, begin far ahead") << in << 7200 << true << "none" << "200" << 0 << ""
                                                              << "meeting";
        // An interactive lesson that has not begun opens the meeting when it begins within 900 s.
        // 899 and 900 open; 901 opens nothing.
        QTest::newRow("interactive in 899 s") << wait << 899 << true << "none" << "200" << 0 << "" << "meeting";
        QTest::newRow("interactive in 900 s") << wait << 900 << true << "none" << "200" << 0 << "" << "meeting";
        QTest::newRow("interactive in 901 s") << wait << 901 << true << "none" << "200" << 0 << "" << "";
        QTest::newRow("interactive with own hls") << in << -60 << true << "own" << "200" << 0 << "" << "meeting";
        // A stream that has not begun neither opens anything nor is probed.
        QTest::newRow("stream in 901 s") << wait << 901 << false << "none" << "200" << 0 << "" << "";
        // A stream whose begin has passed is probed even while it is still marked wait_class.
        QTest::newRow("stream begun, not yet marked") << wait << -60 << false << "none" << "200" << 0 << "default"
                                                      << "audience";
        QTest::newRow("stream live") << in << -600 << false << "none" << "200" << 0 << "default" << "audience";
        // The default playlist is probed. Only a 200 opens the audience screen; 404, 500 and a
        // time-out all fall back to the hls screen.
        QTest::newRow("stream 404") << in << -600 << false << "none" << "404" << 0 << "default" << "hls";
        QTest::newRow("stream 500") << in << -600 << false << "none" << "500" << 0 << "default" << "hls";
        QTest::newRow("stream time-out") << in << -600 << false << "none" << "timeout" << 0 << "default" << "hls";
        // The lesson's own stream is probed at its own path and opens the hls screen, even when it
        // answers 200.
        QTest::newRow("own hls live") << in << -600 << false << "own" << "200" << 0 << "own" << "hls";
        QTest::newRow("own hls 404") << in << -600 << false << "own" << "404" << 0 << "own" << "hls";
        QTest::newRow("own hls time-out") << in << -600 << false << "own" << "timeout" << 0 << "own" << "hls";
        // An empty address is asked for nowhere and counts as no answer.
        QTest::newRow("empty own hls") << in << -600 << false << "empty" << "0" << 0 << "" << "hls";
        // A finished lesson with any recordings opens playback, whether interactive or not. One
        // without recordings opens nothing.
        QTest::newRow("finished with recordings") << over << -7200 << false << "none" << "200" << 2 << ""
                                                  << "playback";
        QTest::newRow("finished interactive with recordings") << over << -7200 << true << "none" << "200" << 1
                                                              << "" << "playback";
        QTest::newRow("finished without recordings") << over << -7200 << true << "none" << "200" << 0 << "" << "";
    }
    void lessonButton()
    {
        QFETCH(QString, status);
        QFETCH(int, beginOffset);
        QFETCH(bool, interactive);
        QFETCH(QString, own);
        QFETCH(QString, answer);
        QFETCH(int, recordings);
        QFETCH(QString, probed);
        QFETCH(QString, opens);

        auto l = lesson(status, beginOffset, interactive, recordings);
        if (own == QLatin1String("own"))
            l->setHls(hls().baseUrl().toString() + fake::HlsServer::ownStreamPath(kTestLesson));
        else if (own == QLatin1String("empty"))
            l->setHls(QStringLiteral(""));
        // A 300 ms timeout against the hook's 3000 ms delay, so that the router's time-out fires
        // before any answer.
        router()->setProbeTimeout(300);
        hls().setResponseHook([answer](const fake::HttpRequest &, fake::HttpResponse &resp) {
            if (answer == QLatin1String("timeout"))
                resp.delayMs = 3000;
            else
                resp.status = answer.toInt();
        });
        // The spy is made before the press so that it catches the single emission.
        QSignalSpy probes(router(), &KTLessonRouter::probeFinished);

        // Tag 0 is the card's lesson button.
        router()->sectionBtnType(0, l);
        // An empty own address still marks a probe as pending, and it ends with status 0 even
        // though nothing is requested.
        if (!probed.isEmpty() || own == QLatin1String("empty")) {
            QVERIFY(router()->isProbePending());
            QTRY_COMPARE(probes.size(), 1);
            // Argument 1 of probeFinished is the HTTP status. A time-out reports 0.
            QCOMPARE(probes.first().at(1).toInt(), answer == QLatin1String("timeout") ? 0 : answer.toInt());
        }
        if (!opens.isEmpty())
            QTRY_COMPARE(m_made.size(), 1);
        // Nothing is left that could still open a screen.
        QVERIFY(!router()->isProbePending());
        QVERIFY(hvtest::restIdle());

        // The probe: a plain GET of the one playlist, without the REST service's headers.
        const QList<fake::HttpRequest> asked = hls().requests();
        if (probed.isEmpty()) {
            QVERIFY(asked.isEmpty());
        } else {
            QCOMPARE(asked.size(), 1);
            QCOMPARE(asked.first().method, QByteArray("GET"));
            QCOMPARE(asked.first().path, probed == QLatin1String("own") ? fake::HlsServer::ownStreamPath(kTestLesson)
                                                                        : fake::HlsServer::defaultPlaylistPath(kTestLesson));
            QVERIFY(!asked.first().hasHeader("Authorization"));
            QVERIFY(!asked.first().hasHeader("X-Platform"));
        }

        // The screen: made once, with the lesson pressed, and pushed.
        if (opens.isEmpty()) {
            QVERIFY(m_made.isEmpty());
            QCOMPARE(stack()->viewControllers().size(), 1);
            return;
        }
        QCOMPARE(m_made.size(), 1);
        QCOMPARE(m_made.first().kind, opens);
        // The very same shared pointer that was pressed, not a copy.
        QCOMPARE(m_made.first().lesson, l);
        if (opens == QLatin1String("meeting"))
            QCOMPARE(m_made.first().delegate, static_cast<KTMeetingViewControllerDelegate *>(m_host));
        QCOMPARE(stack()->viewControllers().size(), 2);
        QCOMPARE(top()->lessonModel(), l);
        // Routing a lesson button sends nothing to the REST service.
        QVERIFY(m_fixture.rest().requests().isEmpty());
    }

    void theDemoSchoolsRunningLessonsRouteAsSeeded_data()
    {
        QTest::addColumn<qint64>("lessonId");
        QTest::addColumn<QString>("screen");
        QTest::newRow("interactive") << kLessonRunningInteractive << "KTMeetingViewController";
        QTest::newRow("default stream live") << kLessonRunningStream << "KTAudienceViewController";
        QTest::newRow("own hls") << kLessonRunningOwnHls << "KTHlsViewController";
        QTest::newRow("starting soon") << kLessonStartingSoon << "KTMeetingViewController";
        QTest::newRow("finished") << kLessonFinished << "KTPlayBackViewController";
        QTest::newRow("later today") << kLessonLaterToday << "";
    }
    void theDemoSchoolsRunningLessonsRouteAsSeeded()
    {
        QFETCH(qint64, lessonId);
        QFETCH(QString, screen);
        // Seeded at the router's own moment, mid-morning, whatever the hour the tests run: in
        // the last twenty minutes of a day the seeded "later today" begins within 900 s.
        m_fixture.school->reseed(kNow);
        // The lesson is rebuilt from the fixture's JSON, so routing sees a parsed record, as the
        // timetable would.
        auto l = KTJsonModel::sharedFromJson<KTLessonModel>(m_fixture.school->lesson(lessonId)->toJson());
        QCOMPARE(router()->now(), kNow);
        router()->lessonButton(l);
        if (screen.isEmpty()) {
            QVERIFY(!router()->isProbePending());
            QVERIFY(hvtest::restIdle());
            QCOMPARE(stack()->viewControllers().size(), 1);
            return;
        }
        // QTRY is used because streams wait on their probe before anything is pushed.
        QTRY_COMPARE(stack()->viewControllers().size(), 2);
        QCOMPARE(topName(), screen);
        QCOMPARE(top()->lessonModel(), l);
    }

    void liveClassFillsTheAttendedLessonAfresh()
    {
        KTCurrentLessonModel &current = KTCurrentLessonModel::sharedInstance();
        // Preloaded so the test shows that entering a class leaves these two values alone.
        current.setDuration(77);
        current.setIsLeave(true);
        for (int entry = 0; entry < 2; ++entry) {
            auto l = lesson(QStringLiteral("in_class"), -300, true);
            l->setId(kTestLesson + entry);
            const QDateTime pressed = kNow.addSecs(entry * 120);
            // Each entry is pressed at a different clock reading, and that reading becomes
            // intoClassTime.
            router()->setClock([pressed] { return pressed; });
            router()->lessonButton(l);
            // The student id comes from the fixture's signed-in student.
            QCOMPARE(current.sdudentId(), kStudentId);
            QCOMPARE(current.lessonId(), kTestLesson + entry);
            QCOMPARE(current.beginTime(), l->beginTime());
            QCOMPARE(current.endTime(), l->endTime());
            QCOMPARE(current.intoClassTime(), pressed);
            // What the class writes when the student leaves is its own.
            QCOMPARE(current.duration(), qint64(77));
            QVERIFY(current.isLeave());
            QTRY_COMPARE(topName(), QStringLiteral("KTMeetingViewController"));
            popToRoot();
        }
    }

    // When the class cannot be made (its module is missing) nothing opens and no entry into
    // the lesson is recorded.
    void liveClassThatCannotBeMadeOpensNothing()
    {
        KTCurrentLessonModel &current = KTCurrentLessonModel::sharedInstance();
        current.setLessonId(kTestLesson - 1);
        // A Meeting registration that returns null stands for a class that cannot be built.
        KTLessonScreenFactory::registerScreen(KTLessonScreenFactory::Screen::Meeting,
                                              [](const KTLessonScreenFactory::Request &) {
                                                  return static_cast<KTBaseViewController *>(nullptr);
                                              });
        router()->lessonButton(lesson(QStringLiteral("in_class"), -300, true));
        // Cleared at once, so later meeting tests build the real screen again.
        KTLessonScreenFactory::registerScreen(KTLessonScreenFactory::Screen::Meeting, {});
        // The factory was still asked once, but nothing was pushed.
        QCOMPARE(m_made.size(), 1);
        // The lesson id keeps its earlier value: entry into a lesson is recorded only when its
        // screen exists.
        QCOMPARE(current.lessonId(), kTestLesson - 1);
        QVERIFY(!stack()->isAnimating());
        QCOMPARE(stack()->viewControllers().size(), 1);
    }

    // Until the probe has answered (or timed out) no card button or header entry opens
    // anything or asks anything; the answer then opens its screen.
    void whileTheProbeIsPendingNothingElseOpens_data()
    {
        QTest::addColumn<int>("status"); // the playlist's answer; 0: none before the time-out
        QTest::addColumn<QString>("opens");
        QTest::newRow("live") << 200 << "audience";
        QTest::newRow("not live") << 404 << "hls";
        QTest::newRow("time-out") << 0 << "hls";
    }
    void whileTheProbeIsPendingNothingElseOpens()
    {
        QFETCH(int, status);
        QFETCH(QString, opens);
        // In the answered rows the server waits 600 ms, within the default timeout. In the
        // time-out row a 600 ms timeout runs against a 3000 ms delay.
        router()->setProbeTimeout(status ? KTLessonRouter::kDefaultProbeTimeoutMs : 600);
        hls().setResponseHook([status](const fake::HttpRequest &, fake::HttpResponse &resp) {
            resp.delayMs = status ? 600 : 3000;
            if (status)
                resp.status = status;
        });
        QSignalSpy probes(router(), &KTLessonRouter::probeFinished);
        auto stream = lesson(QStringLiteral("in_class"), -600, false);
        router()->sectionBtnType(0, stream);
        QVERIFY(router()->isProbePending());

        // This lesson has homework and a preview, so tags 1 and 2 would have something to open.
        auto other = lesson(QStringLiteral("in_class"), -600, true);
        auto homework = std::make_shared<KTHomeworkModel>();
        homework->setWorkId(kWorkNotStarted);
        other->setHomeworkModel(homework);
        other->setPreviewModel(std::make_shared<KTPreviewModel>());
        const QList<std::pair<QString, std::function<void()>>> presses{
            {"the same lesson", [&] { router()->sectionBtnType(0, stream); }},
            {"another lesson", [&] { router()->sectionBtnType(0, other); }},
            {"homework", [&] { router()->sectionBtnType(1, other); }},
            {"preview", [&] { router()->sectionBtnType(2, other); }},
            {"personal centre", [this] { router()->e__toPersonal(); }},
            {"device test", [this] { router()->e__toDetect(); }},
            {"feedback", [this] { router()->displayOpition(); }},
        };
        // Each press is checked at once: no animation has started and only the root is on the
        // stack.
        for (const auto &[name, press] : presses) {
            press();
            QVERIFY2(!stack()->isAnimating(), qPrintable(name));
            QVERIFY2(stack()->viewControllers().size() == 1, qPrintable(name));
        }
        QVERIFY(router()->isProbePending());
        QVERIFY(m_made.isEmpty());
        // The homework press did not start a detail fetch either.
        QVERIFY(!router()->isHomeworkPending());
        QVERIFY(m_fixture.rest().requests().isEmpty());

        // The answer opens its screen, for the lesson first pressed.
        QTRY_COMPARE(probes.size(), 1);
        QCOMPARE(probes.first().at(1).toInt(), status);
        QTRY_COMPARE(m_made.size(), 1);
        QCOMPARE(m_made.first().kind, opens);
        QCOMPARE(m_made.first().lesson, stream);
        QCOMPARE(stack()->viewControllers().size(), 2);
        // Pressing the same lesson again did not send a second probe.
        QCOMPARE(hls().requests().size(), 1);
        QVERIFY(m_fixture.rest().requests().isEmpty());

        // Back on the timetable the header answers again.
        popToRoot();
        // The header is held back only while a probe is pending.
        router()->e__toPersonal();
        QTRY_COMPARE(topName(), QStringLiteral("KTPersonalViewController"));
    }

    // A screen that came over the timetable from elsewhere while the probe ran stays on top.
    void aProbeAnsweredUnderAnotherScreenOpensNothing()
    {
        // A 400 ms delay gives the test time to push a screen before the answer arrives.
        hls().setResponseHook([](const fake::HttpRequest &, fake::HttpResponse &resp) { resp.delayMs = 400; });
        QSignalSpy probes(router(), &KTLessonRouter::probeFinished);
        router()->lessonButton(lesson(QStringLiteral("in_class"), -600, false));
        QVERIFY(router()->isProbePending());
        // Pushed straight onto the stack, past the router, like a screen opened from elsewhere.
        stack()->pushViewController(KTBaseViewController::create<KTPersonalViewController>());
        QTRY_COMPARE(probes.size(), 1);
        QVERIFY(!router()->isProbePending());
        QTRY_VERIFY(!stack()->isAnimating());
        QCOMPARE(stack()->viewControllers().size(), 2);
        QCOMPARE(topName(), QStringLiteral("KTPersonalViewController"));
        // The factory was never asked for a screen.
        QVERIFY(m_made.isEmpty());
    }

    // The student closed the main window while the probe ran: its answer opens no stream to
    // play unseen, and the pressed card still learns that the probe has ended.
    void aProbeAnsweredAfterTheWindowClosedOpensNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("live") << 200;
        QTest::newRow("not live") << 404;
    }
    void aProbeAnsweredAfterTheWindowClosedOpensNothing()
    {
        QFETCH(int, status);
        // A held response is not sent until releaseHeld, so the answer can be timed after the
        // window closes.
        hls().setResponseHook([status](const fake::HttpRequest &, fake::HttpResponse &resp) {
            resp.status = status;
            resp.held = true;
        });
        QSignalSpy probes(router(), &KTLessonRouter::probeFinished);
        router()->lessonButton(lesson(QStringLiteral("in_class"), -600, false));
        QVERIFY(router()->isProbePending());
        // Waiting for the held request ensures the probe reached the server before the window
        // closes.
        QTRY_COMPARE(hls().heldCount(), 1);
        QVERIFY(m_window->mainWindow()->close());
        // Releases the answer only after the window is closed.
        hls().releaseHeld();
        QTRY_COMPARE(probes.size(), 1);
        QCOMPARE(probes.first().at(1).toInt(), status);
        QVERIFY(!router()->isProbePending());
        QVERIFY(m_made.isEmpty());
        QCOMPARE(stack()->viewControllers().size(), 1);
        QVERIFY(!stack()->isAnimating());
    }

    void probeOfAnAddressThatIsNoWebAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("local file") << "file:///etc/hostname";
        QTest::newRow("resource") << "qrc:/strings/en/Localizable.json";
        QTest::newRow("no scheme") << "just words";
    }
    // An address that is not http(s) ends the probe with status 0, and the lesson falls back to
    // the hls screen.
    void probeOfAnAddressThatIsNoWebAddress()
    {
        QFETCH(QString, address);
        QSignalSpy probes(router(), &KTLessonRouter::probeFinished);
        auto l = lesson(QStringLiteral("in_class"), -600, false);
        l->setHls(address);
        router()->lessonButton(l);
        QTRY_COMPARE(probes.size(), 1);
        QCOMPARE(probes.first().at(1).toInt(), 0);
        QTRY_COMPARE(topName(), QStringLiteral("KTHlsViewController"));
    }

    void homeworkOpensWithTheFetchedDetail()
    {
        // Reseeds the fixture school at kNow before the detail is asked for.
        m_fixture.school->reseed(kNow);
        auto l = lesson(QStringLiteral("in_class"), -600, true);
        auto listed = std::make_shared<KTHomeworkModel>();
        listed->setWorkId(kWorkNotStarted);
        l->setHomeworkModel(listed);

        // Tag 1 is the card's homework button.
        router()->sectionBtnType(1, l);
        QTRY_COMPARE(topName(), QStringLiteral("KTHomeworkViewController"));
        const QList<fake::HttpRequest> asked = m_fixture.sent(kHomeworkDetailPath);
        QCOMPARE(asked.size(), 1);
        // The detail request carries the signed-in student and the listed work id as query values.
        QCOMPARE(asked.first().queryValue("userId"), QString::number(kStudentId));
        QCOMPARE(asked.first().queryValue("workId"), QString::number(kWorkNotStarted));
        // The lesson now holds the fetched record, and the screen has that very record.
        QVERIFY(l->homeworkModel() != listed);
        QCOMPARE(top()->homeworkModel(), l->homeworkModel());
        // The fetched detail has questions, which the listed record lacked.
        QVERIFY(!l->homeworkModel()->qmsQuestionList().isEmpty());
    }

    void homeworkOpensOncePerPressAndNotOverAnotherScreen()
    {
        m_fixture.school->reseed(kNow);
        // A 300 ms delay on the detail endpoint keeps the fetch pending while the presses repeat.
        m_fixture.rest().setResponseHook([](const fake::HttpRequest &req, fake::HttpResponse &resp) {
            if (req.path.endsWith(QLatin1String("work/clientDetail")))
                resp.delayMs = 300;
        });
        auto l = lesson(QStringLiteral("in_class"), -600, true);
        auto listed = std::make_shared<KTHomeworkModel>();
        listed->setWorkId(kWorkNotStarted);
        l->setHomeworkModel(listed);

        // Presses while the detail is on its way ask nothing more and open nothing more.
        router()->homeworkButton(l);
        QVERIFY(router()->isHomeworkPending());
        router()->homeworkButton(l);
        router()->sectionBtnType(1, l);
        QTRY_COMPARE(topName(), QStringLiteral("KTHomeworkViewController"));
        QTRY_VERIFY(!stack()->isAnimating());
        // Three presses sent only one detail request.
        QCOMPARE(m_fixture.sent(kHomeworkDetailPath).size(), 1);
        QCOMPARE(stack()->viewControllers().size(), 2);
        popToRoot();

        // A reply that arrives once the student has opened the personal centre opens nothing.
        l->setHomeworkModel(listed);
        m_fixture.rest().clearRequests();
        router()->homeworkButton(l);
        // The personal centre opens while the detail is still on its way.
        router()->e__toPersonal();
        QTRY_COMPARE(topName(), QStringLiteral("KTPersonalViewController"));
        QTRY_VERIFY(!router()->isHomeworkPending());
        QVERIFY(l->homeworkModel() != listed); // the reply was taken
        QCOMPARE(m_fixture.sent(kHomeworkDetailPath).size(), 1);
        QCOMPARE(stack()->viewControllers().size(), 2);
        QCOMPARE(topName(), QStringLiteral("KTPersonalViewController"));
    }

    void homeworkDetailWithoutQuestionList_data()
    {
        QTest::addColumn<QString>("list"); // "absent", "null" or "empty"
        QTest::addColumn<bool>("opens");
        QTest::newRow("absent") << "absent" << false;
        QTest::newRow("null") << "null" << false;
        QTest::newRow("empty") << "empty" << true;
    }
    void homeworkDetailWithoutQuestionList()
    {
        QFETCH(QString, list);
        QFETCH(bool, opens);
        // Edits only the detail reply. The title marks the reply as fetched, and the question list
        // is removed, set to null or emptied.
        m_fixture.rest().setResponseHook([list](const fake::HttpRequest &req, fake::HttpResponse &resp) {
            if (!req.path.endsWith(QLatin1String("work/clientDetail")))
                return;
            SchoolFixture::editData(resp, [list](QJsonObject &data) {
                data.insert("title", "fetched");
                if (list == QLatin1String("absent"))
                    data.remove("qmsQuestionList");
                else if (list == QLatin1String("null"))
                    data.insert("qmsQuestionList", QJsonValue::Null);
                else
                    data.insert("qmsQuestionList", QJsonArray());
            });
        });
        auto l = lesson(QStringLiteral("over_class"), -7200, true);
        auto listed = std::make_shared<KTHomeworkModel>();
        listed->setWorkId(kWorkNotCompleted);
        l->setHomeworkModel(listed);
        // Two presses show that a reply that opened nothing leaves no fetch pending to block the
        // next press. An empty list opens on the first press and returns.
        for (int press = 1; press <= 2; ++press) {
            router()->homeworkButton(l);
            QTRY_COMPARE(m_fixture.sent(kHomeworkDetailPath).size(), press);
            QTRY_COMPARE(l->homeworkModel()->title(), QStringLiteral("fetched"));
            QTRY_VERIFY(hvtest::restIdle());
            QCOMPARE(topName(), opens ? QStringLiteral("KTHomeworkViewController") : QString());
            if (opens)
                return;
            // Restoring the listed record makes the next title check wait for the new reply.
            l->setHomeworkModel(listed);
        }
    }

    void homeworkFailures_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("toast");
        QTest::newRow("not connected") << true << true;
        QTest::newRow("server refusal") << false << false;
    }
    void homeworkFailures()
    {
        QFETCH(bool, offline);
        QFETCH(bool, toast);
        QWidget *host = m_window->mainViewController()->view();
        // Toasts left by earlier tests are deleted, so the count below belongs to this test.
        qDeleteAll(host->findChildren<QWidget *>(QStringLiteral("KTToast")));
        m_fixture.rest().setResponseHook([offline](const fake::HttpRequest &req, fake::HttpResponse &resp) {
            if (!req.path.endsWith(QLatin1String("work/clientDetail")))
                return;
            if (offline)
                resp.hangUp = true;
            else
                SchoolFixture::refuse(resp, QStringLiteral("作业不存在"));
        });
        KTReachability::sharedInstance().setOverride(!offline);
        auto l = lesson(QStringLiteral("over_class"), -7200, true);
        auto listed = std::make_shared<KTHomeworkModel>();
        listed->setWorkId(kWorkNotCompleted);
        l->setHomeworkModel(listed);
        router()->homeworkButton(l);
        // The network layer may send a GET once more after a dropped connection.
        QTRY_VERIFY(!m_fixture.sent(kHomeworkDetailPath).isEmpty());
        QTRY_VERIFY(hvtest::restIdle());
        const QList<QWidget *> toasts = host->findChildren<QWidget *>(QStringLiteral("KTToast"));
        QCOMPARE(toasts.size(), toast ? 1 : 0);
        if (toast)
            QCOMPARE(toasts.first()->findChild<QLabel *>()->text(), KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL")));
        // On either failure the lesson keeps its listed homework and nothing opens.
        QCOMPARE(l->homeworkModel(), listed);
        QCOMPARE(stack()->viewControllers().size(), 1);
        // Deleted so that later tests start without toasts.
        qDeleteAll(toasts);
    }

    void previewOpensTheLessonsOwnRecord()
    {
        auto l = lesson(QStringLiteral("wait_class"), 7200, true);
        router()->sectionBtnType(2, l); // no preview: nothing
        QCOMPARE(stack()->viewControllers().size(), 1);
        auto preview = std::make_shared<KTPreviewModel>();
        l->setPreviewModel(preview);
        router()->sectionBtnType(2, l);
        QTRY_COMPARE(topName(), QStringLiteral("KTPreviewViewController"));
        auto *list = qobject_cast<KTPreviewViewController *>(stack()->topViewController());
        QVERIFY(list);
        // The screen holds the lesson's own preview object, and no request was made for it.
        QCOMPARE(list->previewModel(), preview);
        QVERIFY(m_fixture.rest().requests().isEmpty());
    }

    void headerAndUnknownTags()
    {
        // Tag 7 is none of the card's tags, so it opens nothing.
        router()->sectionBtnType(7, lesson(QStringLiteral("in_class"), 0, true));
        QCOMPARE(stack()->viewControllers().size(), 1);
        const QList<std::pair<std::function<void()>, QString>> entries{
            {[this] { router()->e__toPersonal(); }, QStringLiteral("KTPersonalViewController")},
            {[this] { router()->e__toDetect(); }, QStringLiteral("KTDetectViewController")},
            {[this] { router()->displayOpition(); }, QStringLiteral("KTFbOpitionViewController")},
        };
        for (const auto &[press, screen] : entries) {
            press();
            QTRY_COMPARE(topName(), screen);
            // A stand-in's back button pops it.
            QTRY_VERIFY(!stack()->isAnimating());
            if (top())
                QTest::mouseClick(static_cast<QWidget *>(top()->backButton()), Qt::LeftButton);
            else
                stack()->popViewController();
            QTRY_COMPARE(stack()->viewControllers().size(), 1);
        }
    }
};

HV_TEST_MAIN(TestLessonRouting)
#include "tst_lessonrouting.moc"
