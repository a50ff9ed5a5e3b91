// Memory over a long day of media screens: the client against the demo school (in-process, on
// loopback), signed in, entering and leaving each media screen again and again: the live-stream
// audience, the HLS stream, the recording playback, a material's video and audio, and the clip
// player of a homework question (the checked homework's comprehensive question, whose saved
// answer holds a clip on the school's file server). Each visit waits for the first picture (for
// sound, until the clip plays on; for the audience, a few seconds in the room), then leaves by
// the screen's back action and waits until the screen is gone. After each visit it prints the
// process's resident memory (VmRSS), and says so when the screen was still not freed; before
// each screen's visits, the figure with only the timetable's stand-in shown.
//
// Beside it, the cost of playing the stream against a bare QMediaPlayer with a QVideoWidget:
// both play the demo school's live HLS stream in a window of the same size, the bare player
// first (once to load the media framework, then measured), then the HLS screen's first visit;
// the resident memory each adds while playing (over the figure before it started) is printed at
// the end with their ratio.
//
// The client bounds the C library's heaps at start (see app/main.cpp); so does this program,
// with HEAPS heaps (0: the C library's default, for comparison).
//
// Run through the run_mediasoak_bench target (bench/mediasoak/run_mediasoak.sh), which gives it
// its own Xvfb and the test services (keyring, sound server). Never part of the tests.
//
//   bench_mediasoak [ROUNDS=20] [HEAPS=2]

#include "FakeSchool.h"
#include "HlsServer.h"
#include "Seed.h"
#include "homework/KTHomeworkViewController.h"
#include "materials/KTPreviewVideoViewController.h"
#include "platform/KTCredentialStore.h"
#include "platform/KTHeap.h"
#include "platform/KTMemoryCredentialBackend.h"
#include "platform/KTReachability.h"
#include "platform/KTSettings.h"
#include "platform/KTJsonModel.h"
#include "question/KTQAudioPlayerView.h"
#include "question/KTWorkQuestionView.h"
#include "shell/KTBaseNavigationController.h"
#include "shell/KTCurrentWindow.h"
#include "shell/KTMainViewController.h"
#include "shell/KTMainWindow.h"
#include "shell/KTMainWindowController.h"
#include "shell/KTNetAPIClientManager.h"
#include "shell/KTUserModel.h"
#include "shell/views/KTVideoSurface.h"
#include "watching/KTAudienceViewController.h"
#include "watching/KTHlsViewController.h"
#include "watching/KTPlayBackViewController.h"

#include <QApplication>
#include <QAudioOutput>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaPlayer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

#include <malloc.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

const QSize kWindowSize(1200, 800);

// A figure of /proc/self/status in MiB: "VmRSS" (all resident memory) or "RssAnon" (the part
// that is no file: the heaps, without the libraries' pages).
double statusMiB(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

double residentMiB()
{
    return statusMiB("VmRSS");
}

// Runs the event loop until `done` or `ms` pass; whether it was done.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(20);
    return done();
}

struct MediaScreen {
    const char *name;
    std::function<KTBaseViewController *()> make;
    std::function<bool(KTBaseViewController *)> showing; // empty: wait a fixed time
    std::function<void(KTBaseViewController *)> leave;
};

} // namespace

int main(int argc, char *argv[])
{
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 20;
    const int arenas = argc > 2 ? atoi(argv[2]) : KTHeap::kMaxArenas;
    if (arenas > 0)
        mallopt(M_ARENA_MAX, arenas);
    QApplication app(argc, argv);

    QTemporaryDir config;
    const QString settings = config.filePath(QStringLiteral("harborvale/settings.ini"));
    QDir().mkpath(QFileInfo(settings).path());
    fake::FakeSchool school;
    if (!school.start() || !school.writeSettings(settings) || !KTSettings::sharedInstance().loadFrom(settings)) {
        std::fprintf(stderr, "the demo school did not start\n");
        return 1;
    }
    KTReachability::sharedInstance().setOverride(true);
    KTCredentialStore::sharedInstance().setBackend(std::make_unique<KTMemoryCredentialBackend>());
    KTCredentialStore::sharedInstance().setToken(QString::fromLatin1(school.signIn()));
    KTNetAPIClientManager::sharedInstance().setDefaultClientWithBaseURL(school.rest().baseUrl());
    KTUserModel::sharedInstance().setId(school.student().id);
    KTUserModel::sharedInstance().setNickname(school.student().nickname);

    KTMainViewController::setRootFactory([] { return KTBaseViewController::create<KTBaseViewController>(); });
    auto window = std::make_unique<KTMainWindowController>();
    KTCurrentWindow::setCurrentWindowController(window.get());
    window->showWindow();
    window->mainWindow()->resize(kWindowSize);
    if (!QTest::qWaitForWindowExposed(window->mainWindow())) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }
    KTBaseNavigationController *stack = window->mainViewController();

    auto lesson = [&](qint64 id) { return KTJsonModel::sharedFromJson<KTLessonModel>(school.lesson(id)->toJson()); };
    const QString materialVideo = school.hls().baseUrl().toString()
                                  + fake::HlsServer::recordingFilePath(fake::seed::kLessonYesterdayMorning, 0);
    const QString materialAudio = school.upload().file(0, QStringLiteral("listening.wav"))->url.toString();
    auto material = [](const QString &url) {
        return [url]() -> KTBaseViewController * {
            auto *v = KTBaseViewController::create<KTPreviewVideoViewController>();
            v->setUrl(url);
            v->setLessonName(QStringLiteral("material"));
            return v;
        };
    };
    auto homework = [&](qint64 id) { return KTJsonModel::sharedFromJson<KTHomeworkModel>(school.data().homeworkById(id)->record); };

    // A bare player beside the screens: the same live stream in a window of the same size. Its
    // first run loads the media framework and is not counted.
    const QUrl liveStream(school.hls().baseUrl().toString() + fake::HlsServer::ownStreamPath(fake::seed::kLessonRunningOwnHls));
    auto barePlayerCost = [&] {
        const double before = residentMiB();
        double cost = 0;
        {
            QVideoWidget bare;
            bare.resize(kWindowSize);
            bare.show();
            if (!QTest::qWaitForWindowExposed(&bare))
                std::fprintf(stderr, "the bare window was not shown\n");
            QMediaPlayer player;
            QAudioOutput audio;
            player.setAudioOutput(&audio);
            player.setVideoOutput(&bare);
            bool framed = false;
            QObject::connect(bare.videoSink(), &QVideoSink::videoFrameChanged, &bare,
                             [&](const QVideoFrame &f) { framed = framed || f.isValid(); });
            player.setSource(liveStream);
            player.play();
            waitFor([&] { return framed; }, 15000);
            cost = residentMiB() - before;
        }
        QTest::qWait(300);
        return cost;
    };
    std::printf("heaps: %s\n", arenas > 0 ? qPrintable(QString::number(arenas)) : "C library default");
    std::printf("signed in, timetable: %.1f MiB, %.1f of it anonymous\n", residentMiB(), statusMiB("RssAnon"));
    barePlayerCost();
    const double bareCost = barePlayerCost();
    std::printf("after a bare player played the stream twice: %.1f MiB\n", residentMiB());

    const QList<MediaScreen> screens{
        {"hls", [&] { return KTHlsViewController::makeScreen(lesson(fake::seed::kLessonRunningOwnHls)); },
         [](KTBaseViewController *s) { return static_cast<KTWatchViewController *>(s)->isReadyForDisplay(); },
         [](KTBaseViewController *s) { static_cast<KTWatchViewController *>(s)->e__back(); }},
        {"audience", [&] { return KTAudienceViewController::initWithModel(lesson(fake::seed::kLessonRunningStream)); }, {},
         [](KTBaseViewController *s) { static_cast<KTAudienceViewController *>(s)->backToListUI(); }},
        {"replay", [&] { return KTPlayBackViewController::makeScreen(lesson(fake::seed::kLessonFinished)); },
         [](KTBaseViewController *s) { return static_cast<KTWatchViewController *>(s)->isReadyForDisplay(); },
         [](KTBaseViewController *s) { static_cast<KTWatchViewController *>(s)->e__back(); }},
        {"material video", material(materialVideo),
         [](KTBaseViewController *s) {
             auto *v = static_cast<KTPreviewVideoViewController *>(s);
             return v->playerView() && v->playerView()->hasFrame();
         },
         [](KTBaseViewController *s) { static_cast<KTPreviewVideoViewController *>(s)->e__back(); }},
        {"material audio", material(materialAudio),
         [](KTBaseViewController *s) {
             auto *v = static_cast<KTPreviewVideoViewController *>(s);
             return v->player() && v->player()->position() > 0;
         },
         [](KTBaseViewController *s) { static_cast<KTPreviewVideoViewController *>(s)->e__back(); }},
        // The comprehensive question (the fifth) is opened, then its first clip is played.
        {"clip player", [&] { return KTHomeworkViewController::makeScreen(homework(fake::seed::kWorkChecked)); },
         [](KTBaseViewController *s) {
             auto *h = static_cast<KTHomeworkViewController *>(s);
             if (h->arrSerailList().size() < 5)
                 return false;
             KTWorkSerialButton *comprehensive = h->arrSerailList().at(4);
             if (h->btnSelectedSerial() != comprehensive) {
                 if (h->questionView())
                     h->loadSerialQuestionView(comprehensive);
                 return false;
             }
             KTWorkQuestionView *page = h->questionView();
             if (!page || page->arrAudioPlayerView().isEmpty())
                 return false;
             KTQAudioPlayerView *clip = page->arrAudioPlayerView().constFirst();
             if (!clip->bPlay())
                 clip->playAudio();
             return clip->audioPlayer() && clip->audioPlayer()->position() > 0;
         },
         [](KTBaseViewController *s) { static_cast<KTHomeworkViewController *>(s)->backToListUI(); }},
    };

    double playingCost = 0;
    for (const MediaScreen &m : screens) {
        const double before = residentMiB();
        std::printf("\n%s (before: %.1f MiB)\n", m.name, before);
        double first = 0;
        double last = 0;
        for (int round = 1; round <= rounds; ++round) {
            KTBaseViewController *screen = m.make();
            QPointer<KTBaseViewController> guard(screen);
            stack->pushViewController(screen);
            const bool shown = m.showing ? waitFor([&] { return m.showing(screen); }, 15000) : (waitFor([] { return false; }, 3000), true);
            const double playing = residentMiB();
            if (m.name == QByteArray("hls") && round == 1)
                playingCost = playing - before;
            m.leave(screen);
            waitFor([&] { return !guard && !stack->isAnimating(); }, 15000);
            QTest::qWait(300);
            last = residentMiB();
            if (round == 1)
                first = last;
            std::printf("  round %2d: %.1f MiB after leaving, %.1f of it anonymous (%.1f while playing%s%s)\n", round,
                        last, statusMiB("RssAnon"), playing, shown ? "" : ", no picture", guard ? ", screen kept" : "");
            std::fflush(stdout);
        }
        std::printf("  after %d rounds: %.1f MiB, %+.1f%% of the first round, %+.1f MiB over before\n", rounds, last,
                    first > 0 ? (last / first - 1) * 100 : 0, last - before);
    }

    std::printf("\nplaying the HLS stream (first visit): the screen adds %.1f MiB, a bare QMediaPlayer with a "
                "QVideoWidget %.1f MiB: ratio %.2f\n",
                playingCost, bareCost, bareCost > 0 ? playingCost / bareCost : 0.0);

    KTCurrentWindow::setCurrentWindowController(nullptr);
    window.reset();
    KTMainViewController::setRootFactory({});
    return 0;
}
