/*
 * Checks the playback screen for a finished lesson's recording against the demo school's media
 * server. Each test builds a lesson model, either from a URL list or from the seeded lesson's
 * JSON, and pushes the screen onto the main window host. It then inspects the player, the controls
 * and a grab of the video surface. Only the last entry in the video list is played, and only when
 * it is a web address. cleanup pops back to the root, so every test starts at depth 1.
 */
#include "../materials/MaterialsFixture.h"
#include "../timetable/SchoolFixture.h"
#include "Seed.h"
#include "platform/KTJsonModel.h"
#include "watching/KTPlayBackViewController.h"

#include <QImage>

using namespace fake::seed;

// The recording of a finished lesson, played from the demo school.
class TestPlayBack : public QObject {
    Q_OBJECT

    SchoolFixture m_fixture;
    MainWindowHost m_host;

    // Builds the lesson by hand, with one playback model per URL in the order given, so a test can
    // choose exactly which addresses the list holds.
    std::shared_ptr<KTLessonModel> lesson(const QStringList &urls)
    {
        auto l = std::make_shared<KTLessonModel>();
        l->setId(kLessonYesterdayMorning);
        l->setName(QStringLiteral("Fractions"));
        QList<std::shared_ptr<KTPlayBackModel>> videos;
        for (const QString &url : urls) {
            videos << std::make_shared<KTPlayBackModel>();
            videos.last()->setVideoUrl(url);
        }
        l->setVideoList(videos);
        return l;
    }
    QString recording(int n) const
    {
        // Joins the fixture's HLS base URL with the path of recording n for yesterday's morning
        // lesson.
        return m_fixture.school->hls().baseUrl().toString() + fake::HlsServer::recordingFilePath(kLessonYesterdayMorning, n);
    }

    KTPlayBackViewController *open(const std::shared_ptr<KTLessonModel> &l)
    {
        auto *screen = static_cast<KTPlayBackViewController *>(KTPlayBackViewController::makeScreen(l));
        m_host.push(screen);
        return screen;
    }

    // Whether every pixel of the row (or column) at `at` is black.
    static bool black(const QImage &image, int at, bool column)
    {
        const int length = column ? image.height() : image.width();
        // Samples every seventh pixel, so a 480-pixel column costs 69 reads; a gray level above 16
        // counts as not black.
        for (int i = 0; i < length; i += 7)
            if (qGray(column ? image.pixel(at, i) : image.pixel(i, at)) > 16)
                return false;
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fixture.start());
        QVERIFY(m_host.start());
    }
    void cleanupTestCase() { m_host.stop(); }
    // Popping to the root after each test keeps pushed screens from piling up, so depth checks in
    // later tests can expect 1.
    void cleanup() { m_host.popToRoot(); }

    void playsTheLastRecording()
    {
        KTPlayBackViewController *screen = open(lesson({recording(0), recording(1), recording(2)}));
        // With three recordings listed, the player's source is the third, the last one.
        QCOMPARE(screen->player()->source(), QUrl(recording(2)));
        QCOMPARE(screen->player()->playbackState(), QMediaPlayer::PlayingState);
        QCOMPARE(screen->lessonNameTextField()->text(), QStringLiteral("Fractions"));
        QVERIFY(screen->playerControls()->isEnabled());

        // The name is as wide as its text in the font it is drawn with, also after a resize.
        QLabel *name = screen->lessonNameTextField();
        const auto wholeName = [name] {
            return name->width() >= QFontMetrics(name->font()).horizontalAdvance(name->text());
        };
        QVERIFY(wholeName());
        QWidget *window = m_host.window->mainWindow();
        const QSize original = window->size();
        // The window first shrinks by 240 by 160 and is then restored. Each step waits for the
        // view's width to change, so the name check runs after the new layout.
        for (const QSize &size : {original - QSize(240, 160), original}) {
            const int before = screen->view()->width();
            window->resize(size);
            QTRY_VERIFY(screen->view()->width() != before);
            QVERIFY(wholeName());
        }
    }

    // The picture keeps its proportions: a 16:9 recording in a 3:2 window gets bars.
    void theDemoRecordingPlaysInItsOwnShape()
    {
        auto l = KTJsonModel::sharedFromJson<KTLessonModel>(m_fixture.school->lesson(kLessonYesterdayMorning)->toJson());
        KTPlayBackViewController *screen = open(l);
        QVERIFY(screen->player());
        QTRY_VERIFY_WITH_TIMEOUT(screen->isReadyForDisplay(), 20000);
        QTRY_VERIFY(screen->player()->position() > 0);
        KTVideoSurface *surface = screen->playerView();
        const QImage shot = surface->grab().toImage();
        // The expected picture is the largest 16:9 size that fits the grab. For a 600 by 400 grab
        // this is 600 by 337, which leaves bars of 63 rows in total above and below.
        const QSize picture = QSize(16, 9).scaled(shot.size(), Qt::KeepAspectRatio);
        const bool barsAside = picture.height() == shot.height();
        // The bars must total more than 8 pixels, so the test fails if the picture was stretched
        // to fill the grab.
        QVERIFY((barsAside ? shot.width() - picture.width() : shot.height() - picture.height()) > 8);
        // The bars are black, the middle of the picture is not.
        QVERIFY(black(shot, 1, barsAside));
        QVERIFY(black(shot, (barsAside ? shot.width() : shot.height()) - 2, barsAside));
        QVERIFY(!black(shot, (barsAside ? shot.width() : shot.height()) / 2, barsAside));

        // The play button toggles: the first click pauses and the second resumes.
        QTest::mouseClick(screen->playerControls()->playButton(), Qt::LeftButton);
        QCOMPARE(screen->player()->playbackState(), QMediaPlayer::PausedState);
        QTest::mouseClick(screen->playerControls()->playButton(), Qt::LeftButton);
        QCOMPARE(screen->player()->playbackState(), QMediaPlayer::PlayingState);
    }

    void onlyWebAddressesPlay_data()
    {
        QTest::addColumn<QStringList>("urls");
        QTest::newRow("local path") << QStringList{QStringLiteral("/tmp/lesson.mp4")};
        QTest::newRow("file address") << QStringList{QStringLiteral("file:///tmp/lesson.mp4")};
        QTest::newRow("no address") << QStringList{QString()};
        // The first address is a valid web address, but the last entry is empty; nothing plays,
        // since only the last one counts.
        QTest::newRow("earlier ones do not count") << QStringList{QStringLiteral("http://127.0.0.1/a.mp4"), QString()};
        QTest::newRow("no recordings") << QStringList{};
    }
    void onlyWebAddressesPlay()
    {
        QFETCH(QStringList, urls);
        KTPlayBackViewController *screen = open(lesson(urls));
        QVERIFY(!screen->player());
        // Without a playable address there is no player and the controls are disabled, but Back
        // still works and pops the screen.
        QVERIFY(!screen->playerControls()->isEnabled());
        QVERIFY(screen->backButton()->isVisible());
        QTest::mouseClick(screen->backButton(), Qt::LeftButton);
        QTRY_COMPARE(m_host.depth(), 1);
    }
};

HV_TEST_MAIN(TestPlayBack)
#include "tst_playback.moc"
