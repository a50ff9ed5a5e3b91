/*
 * Drives the timetable's lesson router for four seeded demo lessons and checks which watching
 * screen ends up on top of the navigation stack, and that it finishes loading. initTestCase starts
 * the fake school and registers the watching screens with the timetable. It also installs
 * RoutingRoot as the root screen and shows a sized main window. Each data row reseeds the lessons
 * around the current time, routes one lesson and inspects the pushed screen. cleanup pops back to
 * the root and waits for the Zego engine to go, so no row inherits a live engine; cleanupTestCase
 * clears the three screen registrations.
 */
#include "../materials/MaterialsFixture.h"
#include "../timetable/SchoolFixture.h"
#include "Seed.h"
#include "platform/KTJsonModel.h"
#include "timetable/KTLessonRouter.h"
#include "timetable/KTMeetingViewControllerDelegate.h"
#include "watching/KTAudienceViewController.h"
#include "watching/KTHlsViewController.h"
#include "watching/KTPlayBackViewController.h"
#include "watching/KTWatchingScreens.h"

#include <ZegoExpressScript/ZegoExpressScript.h>

using namespace fake::seed;

namespace {

// The timetable's place on the stack: a root screen that routes its lessons.
class RoutingRoot : public KTBaseViewController, public KTMeetingViewControllerDelegate {
    Q_OBJECT
public:
    // Stays null until setupData runs; the test reaches the root's routing only through this
    // pointer.
    KTLessonRouter *router = nullptr;
    // The course-over toast does nothing here; no row expects it.
    void toastShowCourseOver() override {}

protected:
    void setupData() override { router = new KTLessonRouter(this, this); }
};

} // namespace

// The demo school's lessons open the watching screens through the timetable's routing, and
// each plays.
class TestWatchRouting : public QObject {
    Q_OBJECT

    SchoolFixture m_fixture;
    MainWindowHost m_host;

private slots:
    void initTestCase()
    {
        QVERIFY(m_fixture.start());
        KTWatchingScreens::registerWithTimetable();
        KTMainViewController::setRootFactory([] { return KTBaseViewController::create<RoutingRoot>(); });
        m_host.window = std::make_unique<KTMainWindowController>();
        KTCurrentWindow::setCurrentWindowController(m_host.window.get());
        m_host.window->showWindow();
        m_host.window->mainWindow()->resize(1200, 800);
        QVERIFY(QTest::qWaitForWindowExposed(m_host.window->mainWindow()));
    }
    void cleanupTestCase()
    {
        m_host.stop();
        using Factory = KTLessonScreenFactory;
        for (Factory::Screen s : {Factory::Screen::Audience, Factory::Screen::Hls, Factory::Screen::PlayBack})
            Factory::registerScreen(s, {});
    }
    void cleanup()
    {
        m_host.popToRoot();
        // The engine is released only after the popped screen is gone, so this waits rather than
        // checking once.
        QTRY_VERIFY(!ZegoExpressScript::isEngineCreated());
    }

    void eachDemoLessonOpensItsScreenAndPlays_data()
    {
        QTest::addColumn<qint64>("lessonId");
        QTest::addColumn<QString>("screen");
        QTest::newRow("stream") << kLessonRunningStream << "KTAudienceViewController";
        QTest::newRow("own hls") << kLessonRunningOwnHls << "KTHlsViewController";
        QTest::newRow("mp4 recording") << kLessonYesterdayMorning << "KTPlayBackViewController";
        QTest::newRow("hls recordings") << kLessonFinished << "KTPlayBackViewController";
    }
    void eachDemoLessonOpensItsScreenAndPlays()
    {
        QFETCH(qint64, lessonId);
        QFETCH(QString, screen);
        // Seeding from the current time keeps the "running" lessons running and the finished ones
        // finished when the row executes.
        m_fixture.school->reseed(QDateTime::currentDateTime());
        // Round-trips the fixture's lesson through JSON to get the client-side model type that the
        // router takes.
        auto lesson = KTJsonModel::sharedFromJson<KTLessonModel>(m_fixture.school->lesson(lessonId)->toJson());
        auto *root = qobject_cast<RoutingRoot *>(m_host.stack()->rootViewController());
        QVERIFY(root);
        root->router->lessonButton(lesson);
        // Depth 2 is the root plus the one screen the router pushed.
        QTRY_COMPARE(m_host.depth(), 2);
        // Reading the top screen while the push animation runs could find the wrong controller.
        QTRY_VERIFY(!m_host.stack()->isAnimating());
        KTBaseViewController *top = m_host.top();
        // The class name from the meta object must equal the row's "screen" column, e.g.
        // "KTHlsViewController" for the own-hls lesson.
        QCOMPARE(QString::fromLatin1(top->metaObject()->className()), screen);

        // The audience screen is tested on its own branch and reports readiness through its
        // loading view being hidden; every other expected screen must cast to
        // KTWatchViewController.
        if (auto *audience = qobject_cast<KTAudienceViewController *>(top)) {
            QCOMPARE(audience->lessonModel(), lesson);
            // Twenty seconds leaves time for the stream to start playing.
            QTRY_VERIFY_WITH_TIMEOUT(!audience->viewLoading()->isVisible(), 20000);
        } else {
            auto *watch = qobject_cast<KTWatchViewController *>(top);
            QVERIFY(watch);
            QCOMPARE(watch->lessonModel(), lesson);
            QTRY_VERIFY_WITH_TIMEOUT(watch->isReadyForDisplay(), 20000);
        }
    }
};

HV_TEST_MAIN(TestWatchRouting)
#include "tst_watchrouting.moc"
