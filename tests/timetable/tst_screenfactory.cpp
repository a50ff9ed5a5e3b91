#include "HvTest.h"
#include "timetable/KTLessonScreenFactory.h"
#include "timetable/KTMeetingViewControllerDelegate.h"
#include "timetable/KTPendingScreenViewController.h"

#include <QLabel>

namespace {

// A screen of a later subsystem, as its registration makes it.
class MadeScreen : public KTBaseViewController {
    Q_OBJECT
public:
    // The request as the maker received it, kept so a test can compare what the factory passed on.
    KTLessonScreenFactory::Request request;
};

// A meeting delegate that does nothing; only its address is compared with the request's.
class CourseOverCounter : public KTMeetingViewControllerDelegate {
public:
    void toastShowCourseOver() override {}
};

using Screen = KTLessonScreenFactory::Screen;

} // namespace

// The timetable opens the screens of later subsystems only through what they registered.
class TestScreenFactory : public QObject {
    Q_OBJECT
    KTLessonScreenFactory m_factory;

    // Each maker made here creates a MadeScreen and copies the whole request into it.
    static KTLessonScreenFactory::Maker recordingMaker()
    {
        return [](const KTLessonScreenFactory::Request &request) {
            auto *screen = KTBaseViewController::create<MadeScreen>();
            screen->request = request;
            return screen;
        };
    }

private slots:
    void cleanup()
    {
        for (Screen s : {Screen::Meeting, Screen::Audience, Screen::Hls, Screen::PlayBack, Screen::Material,
                         Screen::Homework, Screen::Personal, Screen::DeviceTest, Screen::Feedback})
            KTLessonScreenFactory::registerScreen(s, {});
    }

    void registeredMakerGetsTheRecords()
    {
        auto lesson = std::make_shared<KTLessonModel>();
        auto preview = std::make_shared<KTPreviewModel>();
        auto homework = std::make_shared<KTHomeworkModel>();
        CourseOverCounter delegate;
        KTLessonScreenFactory::registerScreen(Screen::Meeting, recordingMaker());
        KTLessonScreenFactory::registerScreen(Screen::Material, recordingMaker());
        KTLessonScreenFactory::registerScreen(Screen::Homework, recordingMaker());

        // Each made screen is owned by a unique_ptr, so the test deletes what the factory returns.
        std::unique_ptr<KTBaseViewController> meeting(m_factory.makeMeetingScreen(lesson, &delegate));
        auto *made = qobject_cast<MadeScreen *>(meeting.get());
        QVERIFY(made);
        QCOMPARE(made->request.lesson, lesson);
        // The meeting request carries the delegate pointer alongside the lesson.
        QCOMPARE(made->request.meetingDelegate, &delegate);

        std::unique_ptr<KTBaseViewController> material(m_factory.makeMaterialScreen(preview));
        // The material and homework makers get their own records through the request's preview and
        // homework fields.
        QCOMPARE(qobject_cast<MadeScreen *>(material.get())->request.preview, preview);
        std::unique_ptr<KTBaseViewController> answering(m_factory.makeHomeworkScreen(homework));
        QCOMPARE(qobject_cast<MadeScreen *>(answering.get())->request.homework, homework);

        // Another kind of screen is still the stand-in.
        std::unique_ptr<KTBaseViewController> hls(m_factory.makeHlsScreen(lesson));
        // No maker is registered for Hls in this test, so its screen is not a MadeScreen.
        QVERIFY(!qobject_cast<MadeScreen *>(hls.get()));
    }

    void withoutRegistrationAStandInNamesTheScreen_data()
    {
        // The Screen value is stored as an int and cast back in the test body.
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("name");
        QTest::newRow("meeting") << int(Screen::Meeting) << "KTMeetingViewController";
        QTest::newRow("audience") << int(Screen::Audience) << "KTAudienceViewController";
        QTest::newRow("hls") << int(Screen::Hls) << "KTHlsViewController";
        QTest::newRow("playback") << int(Screen::PlayBack) << "KTPlayBackViewController";
        QTest::newRow("personal") << int(Screen::Personal) << "KTPersonalViewController";
        QTest::newRow("device test") << int(Screen::DeviceTest) << "KTDetectViewController";
        QTest::newRow("feedback") << int(Screen::Feedback) << "KTFbOpitionViewController";
    }
    void withoutRegistrationAStandInNamesTheScreen()
    {
        QFETCH(int, screen);
        QFETCH(QString, name);
        auto lesson = std::make_shared<KTLessonModel>();
        // A name from the server that looks like markup.
        lesson->setName(QStringLiteral("<b>x</b> a<b"));
        // Registered and removed again: the stand-in comes back.
        KTLessonScreenFactory::registerScreen(Screen(screen), recordingMaker());
        KTLessonScreenFactory::registerScreen(Screen(screen), {});
        std::unique_ptr<KTBaseViewController> made;
        // Material and Homework have no row; any other kind not listed fails the row through the
        // default.
        switch (Screen(screen)) {
        case Screen::Meeting: made.reset(m_factory.makeMeetingScreen(lesson, nullptr)); break;
        case Screen::Audience: made.reset(m_factory.makeAudienceScreen(lesson)); break;
        case Screen::Hls: made.reset(m_factory.makeHlsScreen(lesson)); break;
        case Screen::PlayBack: made.reset(m_factory.makePlayBackScreen(lesson)); break;
        case Screen::Personal: made.reset(m_factory.makePersonalScreen()); break;
        case Screen::DeviceTest: made.reset(m_factory.makeDeviceTestScreen()); break;
        case Screen::Feedback: made.reset(m_factory.makeFeedbackScreen()); break;
        default: QFAIL("no row for this screen");
        }
        auto *standIn = qobject_cast<KTPendingScreenViewController *>(made.get());
        QVERIFY(standIn);
        QCOMPARE(standIn->screenName(), name);
        if (Screen(screen) != Screen::Personal && Screen(screen) != Screen::DeviceTest
            && Screen(screen) != Screen::Feedback)
            QCOMPARE(standIn->lessonModel(), lesson);
        // Its title shows every text as it stands.
        auto *title = standIn->view()->findChild<QLabel *>(QStringLiteral("titleLabel"));
        QVERIFY(title);
        // Plain text keeps the markup in the name from being rendered.
        QCOMPARE(title->textFormat(), Qt::PlainText);
        // For the lesson screens the title must contain the name as it stands; for the three
        // without a lesson it must not.
        QCOMPARE(title->text().contains(lesson->name()), standIn->lessonModel() == lesson);
    }

    // A maker that could not make its screen (it has told the student why) opens nothing,
    // not the stand-in.
    void makerThatFailsOpensNothing()
    {
        int calls = 0;
        KTLessonScreenFactory::registerScreen(Screen::DeviceTest, [&calls](const KTLessonScreenFactory::Request &) {
            ++calls;
            return static_cast<KTBaseViewController *>(nullptr);
        });
        QCOMPARE(m_factory.makeDeviceTestScreen(), nullptr);
        QCOMPARE(calls, 1);
    }

    // A maker that loads the real one replaces its own registration while it runs (its
    // captures must stay alive to the end), and the next screen comes from the replacement.
    void makerMayReplaceItselfWhileRunning()
    {
        auto lesson = std::make_shared<KTLessonModel>();
        // Held in a shared_ptr so use_count shows whether the first maker's copy has been
        // released.
        auto loads = std::make_shared<int>(0);
        KTLessonScreenFactory::registerScreen(Screen::Hls, [loads](const KTLessonScreenFactory::Request &request) {
            // Replacing the registration destroys the stored maker while it is still running; the
            // factory must keep this call alive until it returns.
            KTLessonScreenFactory::registerScreen(Screen::Hls, recordingMaker());
            ++*loads;
            // The first screen already comes from the replacement.
            return KTLessonScreenFactory::registeredMaker(Screen::Hls)(request);
        });
        std::unique_ptr<KTBaseViewController> first(m_factory.makeHlsScreen(lesson));
        std::unique_ptr<KTBaseViewController> second(m_factory.makeHlsScreen(lesson));
        // The loading maker ran once; the second screen went straight to the replacement.
        QCOMPARE(*loads, 1);
        // Only the local pointer is left, so the replaced maker and its capture are released.
        QCOMPARE(loads.use_count(), 1);
        for (KTBaseViewController *made : {first.get(), second.get()}) {
            auto *screen = qobject_cast<MadeScreen *>(made);
            QVERIFY(screen);
            QCOMPARE(screen->request.lesson, lesson);
        }
    }
};

HV_TEST_MAIN(TestScreenFactory)
#include "tst_screenfactory.moc"
