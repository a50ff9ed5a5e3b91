#include "../materials/MaterialsFixture.h"
#include "../timetable/SchoolFixture.h"
#include "ManualClock.h"
#include "Seed.h"
#include "WatchServers.h"
#include "platform/KTJsonModel.h"
#include "shell/KTBundle.h"
#include "timetable/KTLessonRouter.h"
#include "watching/KTHlsViewController.h"

#include <QSignalSpy>

using namespace fake::seed;

// The HLS screen against the demo school's streaming server. Tests pace the checks themselves:
// the checks' clock moves only when a test moves it, and each check is asked for and waited for.
class TestHls : public QObject {
    Q_OBJECT

    SchoolFixture m_fixture;
    MainWindowHost m_host;
    ManualClock m_clock;

    std::shared_ptr<KTLessonModel> lesson(qint64 id, const QString &hls)
    {
        auto l = KTJsonModel::sharedFromJson<KTLessonModel>(m_fixture.school->lesson(id)->toJson());
        l->setHls(hls);
        return l;
    }
    std::shared_ptr<KTLessonModel> ownHlsLesson()
    {
        return KTJsonModel::sharedFromJson<KTLessonModel>(m_fixture.school->lesson(kLessonRunningOwnHls)->toJson());
    }

    // Pushed, with its first check (made at once) answered.
    KTHlsViewController *open(const std::shared_ptr<KTLessonModel> &l, bool *firstLive = nullptr)
    {
        auto *screen = static_cast<KTHlsViewController *>(KTHlsViewController::makeScreen(l));
        QSignalSpy applied(screen, &KTHlsViewController::statusApplied);
        m_host.push(screen);
        if (!screen->playlistUrl().isEmpty()) {
            [&] { QTRY_COMPARE(applied.size(), 1); }();
            if (firstLive)
                *firstLive = applied.first().first().toBool();
        }
        return screen;
    }

    static bool check(KTHlsViewController *screen)
    {
        QSignalSpy applied(screen, &KTHlsViewController::statusApplied);
        screen->refreshStatus();
        if (!applied.wait(10000))
            return false;
        return applied.first().first().toBool();
    }

    int hlsRequestsTo(const QString &path) { return int(m_fixture.school->hls().requestsTo(path).size()); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fixture.start());
        QVERIFY(m_host.start());
    }
    void cleanupTestCase() { m_host.stop(); }
    void init()
    {
        KTReachability::sharedInstance().setOverride(true);
        m_fixture.school->lesson(kLessonRunningOwnHls)->ownStreamLive = true;
        m_fixture.school->hls().clearRequests();
        m_fixture.rest().clearRequests();
        m_host.takeToasts();
    }
    void cleanup()
    {
        m_host.popToRoot();
        QVERIFY(hvtest::restIdle());
    }

    // 404, then 200, then 404: covered and paused, uncovered and playing, covered again.
    void theCheckFollowsThePlaylist()
    {
        bool firstLive = false;
        KTHlsViewController *screen = open(ownHlsLesson(), &firstLive);
        QVERIFY(firstLive);
        QVERIFY(!screen->statusView()->isVisible());
        fake::Lesson *seeded = m_fixture.school->lesson(kLessonRunningOwnHls);

        seeded->ownStreamLive = false;
        QVERIFY(!check(screen));
        QVERIFY(screen->statusView()->isVisible());
        QVERIFY(screen->loadingImageView()->isVisible());
        QCOMPARE(screen->player()->playbackState(), QMediaPlayer::PausedState);

        seeded->ownStreamLive = true;
        QVERIFY(check(screen));
        QVERIFY(!screen->statusView()->isVisible());
        QCOMPARE(screen->player()->playbackState(), QMediaPlayer::PlayingState);
        QTRY_VERIFY_WITH_TIMEOUT(screen->isReadyForDisplay(), 20000);

        seeded->ownStreamLive = false;
        QVERIFY(!check(screen));
        QVERIFY(screen->statusView()->isVisible());
        QCOMPARE(screen->player()->playbackState(), QMediaPlayer::PausedState);

        // Once a picture was shown, going live again resumes the same player.
        const int players = screen->playersMade();
        seeded->ownStreamLive = true;
        QVERIFY(check(screen));
        QCOMPARE(screen->playersMade(), players);
        QCOMPARE(screen->player()->playbackState(), QMediaPlayer::PlayingState);
    }

    void checksNeverOverlap()
    {
        KTHlsViewController *screen = open(ownHlsLesson());
        m_fixture.school->hls().clearRequests();
        const QString path = fake::HlsServer::ownStreamPath(kLessonRunningOwnHls);
        QSignalSpy applied(screen, &KTHlsViewController::statusApplied);
        screen->refreshStatus();
        QVERIFY(screen->isCheckPending());
        screen->refreshStatus();
        screen->refreshStatus();
        // The two ticks that fell due while waiting make one more check.
        QTRY_COMPARE(applied.size(), 2);
        QVERIFY(!screen->isCheckPending());
        QVERIFY(hvtest::waitPastTimers(0));
        QCOMPARE(applied.size(), 2);
        QTRY_COMPARE(hlsRequestsTo(path), 2);
    }

    // A lesson without an address of its own is checked and played at its default playlist.
    void withoutOwnAddressTheDefaultPlaylistPlays()
    {
        auto l = lesson(kLessonRunningStream, QString());
        bool live = false;
        KTHlsViewController *screen = open(l, &live);
        QCOMPARE(screen->playlistUrl(), KTLessonRouter::defaultPlaylistUrl(kLessonRunningStream));
        QVERIFY(live);
        QVERIFY(screen->player());
        QCOMPARE(screen->player()->source(), screen->playlistUrl());
        QVERIFY(hlsRequestsTo(fake::HlsServer::defaultPlaylistPath(kLessonRunningStream)) >= 1);
        QVERIFY(!screen->statusView()->isVisible());
    }

    // Server addresses are web addresses: a path is neither played nor checked.
    void aLocalPathPlaysNothing_data()
    {
        QTest::addColumn<QString>("hls");
        QTest::newRow("path") << "/tmp/playlist.m3u8";
        QTest::newRow("file address") << "file:///tmp/playlist.m3u8";
        QTest::newRow("other scheme") << "ftp://127.0.0.1/playlist.m3u8";
    }
    void aLocalPathPlaysNothing()
    {
        QFETCH(QString, hls);
        KTHlsViewController *screen = open(lesson(kLessonRunningOwnHls, hls));
        QVERIFY(!screen->player());
        screen->refreshStatus();
        QVERIFY(!screen->isCheckPending());
        QVERIFY(hvtest::waitPastTimers(0));
        QVERIFY(screen->statusView()->isVisible());
        QCOMPARE(screen->lessonNameTextField()->text(), m_fixture.school->lesson(kLessonRunningOwnHls)->name);
        QCOMPARE(m_fixture.school->hls().requests().size(), 0);
    }

    void aTickBeforeTheLessonDoesNothing()
    {
        auto *screen = KTBaseViewController::create<KTHlsViewController>();
        std::unique_ptr<KTHlsViewController> owner(screen);
        QVERIFY(screen->isChecking());
        QVERIFY(hvtest::waitPastTimers(0));
        QVERIFY(!screen->isCheckPending());
        m_clock.advance(5000);
        QVERIFY(!screen->isCheckPending());
        screen->refreshStatus();
        QVERIFY(!screen->isCheckPending());
        QCOMPARE(m_fixture.school->hls().requests().size(), 0);
    }

    // A stream slow to show its first picture keeps its player; one that failed gets a new one.
    void onlyAStuckPlayerIsReplaced()
    {
        PlaylistServer slow;
        KTHlsViewController *screen = open(lesson(kLessonRunningOwnHls, slow.url()));
        QCOMPARE(screen->playersMade(), 1);
        QVERIFY(check(screen));
        QVERIFY(check(screen));
        QVERIFY(!screen->isReadyForDisplay());
        QCOMPARE(screen->playersMade(), 1);
        m_host.popToRoot();

        // The player may fail before the first answer comes (a loaded machine), and be
        // replaced by it already: what counts is that each check after a failure replaces it.
        PlaylistServer broken("this is no playlist");
        screen = open(lesson(kLessonRunningOwnHls, broken.url()));
        QTRY_VERIFY_WITH_TIMEOUT(screen->hasPlayerFailed(), 15000);
        const int made = screen->playersMade();
        QVERIFY(check(screen));
        QCOMPARE(screen->playersMade(), made + 1);
    }

    // After the first check at once, the playlist is checked again every 5 s, whatever each
    // answer was, until the back button.
    void thePlaylistIsCheckedEveryFiveSeconds()
    {
        KTHlsViewController *screen = open(ownHlsLesson());
        fake::Lesson *seeded = m_fixture.school->lesson(kLessonRunningOwnHls);
        QSignalSpy applied(screen, &KTHlsViewController::statusApplied);
        const QList<bool> answers{false, true, true};
        for (int period = 0; period < answers.size(); ++period) {
            seeded->ownStreamLive = answers.at(period);
            m_clock.advance(4999);
            QVERIFY(!screen->isCheckPending());
            m_clock.advance(1);
            QVERIFY(screen->isCheckPending());
            QTRY_COMPARE(applied.size(), period + 1);
            QCOMPARE(applied.last().first().toBool(), answers.at(period));
            QCOMPARE(screen->statusView()->isVisible(), !answers.at(period));
        }

        // Two periods passing at once: the second falls due while the first check is out, and
        // runs after it.
        m_clock.advance(2 * 5000);
        QVERIFY(screen->isCheckPending());
        QTRY_COMPARE(applied.size(), 5);
        QVERIFY(hvtest::waitPastTimers(0));
        QVERIFY(!screen->isCheckPending());
        QCOMPARE(applied.size(), 5);

        screen->e__back();
        QVERIFY(!screen->isChecking());
        m_clock.advance(3 * 5000);
        QVERIFY(!screen->isCheckPending());
        QCOMPARE(applied.size(), 5);
    }

    void reportsOnceAndBackStopsTheChecks()
    {
        KTHlsViewController *screen = open(ownHlsLesson());
        QTRY_COMPARE(m_fixture.sent(QStringLiteral(".*/learningLesson/saveLessonObserver")).size(), 1);
        const QJsonObject body = SchoolFixture::body(m_fixture.sent(QStringLiteral(".*/saveLessonObserver")).first());
        QVERIFY(body.value(QStringLiteral("lessonId")).isDouble());
        QVERIFY(body.value(QStringLiteral("studentId")).isDouble());
        QCOMPARE(body.value(QStringLiteral("lessonId")).toInteger(), kLessonRunningOwnHls);
        QCOMPARE(body.value(QStringLiteral("studentId")).toInteger(), m_fixture.school->student().id);

        QPointer<KTHlsViewController> guard(screen);
        QTest::mouseClick(screen->backButton(), Qt::LeftButton);
        QVERIFY(!screen->isChecking());
        screen->refreshStatus();
        QVERIFY(!screen->isCheckPending());
        QTRY_VERIFY(!guard);
        QCOMPARE(m_host.depth(), 1);
        QCOMPARE(m_fixture.sent(QStringLiteral(".*/saveLessonObserver")).size(), 1);
    }

    // The player's playlist refresh hangs (a server that no longer answers in time): leaving
    // cancels it instead of waiting for it, so the window goes on at once. The held download
    // never goes idle, so a player that waited for it would wait until the server finished it.
    void leavingDoesNotWaitForAPendingPlaylistRead()
    {
        HeldPlaylistServer held(m_fixture.school->hls().media().segments);
        KTHlsViewController *screen = open(lesson(kLessonRunningOwnHls, held.url()));
        QVERIFY(screen->player());
        QTRY_VERIFY_WITH_TIMEOUT(held.isHolding(), 20000);

        QPointer<KTHlsViewController> guard(screen);
        QTest::mouseClick(screen->backButton(), Qt::LeftButton);
        QTRY_VERIFY(!guard);
        QCOMPARE(m_host.depth(), 1);
        QTRY_VERIFY(held.heldWasDropped());
        QVERIFY(!held.heldWasFinished());
    }

    // The student closes the main window: the stream does not go on unseen. The screen ends as
    // with Back (checks stopped, player gone, popped); the window shows the timetable again.
    void closingTheWindowEndsTheStream()
    {
        KTHlsViewController *screen = open(ownHlsLesson());
        QVERIFY(screen->player());
        QPointer<KTHlsViewController> guard(screen);
        m_host.window->mainWindow()->close();
        QTRY_VERIFY(!guard || !guard->isChecking());
        QVERIFY(!guard || !guard->player());
        QTRY_VERIFY(!guard);
        QCOMPARE(m_host.depth(), 1);
        m_host.window->showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.window->mainWindow()));
    }

    void offlineToastsAtEveryAppearance()
    {
        KTReachability::sharedInstance().setOverride(false);
        KTHlsViewController *screen = open(ownHlsLesson());
        QCOMPARE(m_host.takeToasts(), QStringList{KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL"))});
        auto *cover = KTBaseViewController::create<KTBaseViewController>();
        m_host.push(cover);
        m_host.stack()->popViewController();
        QTRY_VERIFY(!m_host.stack()->isAnimating());
        QCOMPARE(m_host.top(), screen);
        QCOMPARE(m_host.takeToasts(), QStringList{KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL"))});
    }
};

HV_TEST_MAIN(TestHls)
#include "tst_hls.moc"
