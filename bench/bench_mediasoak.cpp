// Memory over a long day of media screens: the client against the demo school (in-process, on
// loopback), signed in, entering and leaving each media screen again and again: the live-stream
// audience, the HLS stream, the recording playback, a material's video and audio, and the clip
// player of a homework question (the checked homework's comprehensive question, whose saved
// answer holds a clip on the school's file server). Each visit waits for the first picture (for
// sound, until the clip plays on; for the audience, a few seconds in the room), then leaves by
// the screen's back action and waits until the screen is gone. After each visit it prints the
// process's resident memory (VmRSS), its anonymous part and what the C library's heaps hold in
// use and keep free, and says so when the screen was still not freed; before each screen's
// visits, the figure with only the timetable's stand-in shown (the first screen's figure is the
// signed-in client that never played anything).
//
// After the screens, the cost of playing the stream against a bare QMediaPlayer with a
// QVideoWidget: both play the demo school's live HLS stream in a window of the same size, in
// turn, five times each; the median resident memory each adds while playing (over the figure
// before it started) is printed with their ratio.
//
// The client bounds the C library's heaps at start (see app/main.cpp); so does this program,
// with HEAPS heaps (0: the C library's default, for comparison).
//
// Run through the run_mediasoak_bench target (bench/mediasoak/run_mediasoak.sh), which gives it
// its own Xvfb and the test services (keyring, sound server). Never part of the tests.
//
//   bench_mediasoak [ROUNDS=20] [HEAPS=2] [SCREEN ...]    (SCREEN: only these, by name)

#include "FakeSchool.h"
#include "HlsServer.h"
#include "Seed.h"
#include "homework/KTHomeworkViewController.h"
#include "homework/KTWorkSheet.h"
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

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

const QSize kWindowSize(1200, 800);
constexpr int kSideBySide = 5;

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

// What the C library's heaps hold for the program, and what they keep free without returning it.
struct HeapFigures {
    double inUse;
    double keptFree;
};
HeapFigures heapMiB()
{
    const struct mallinfo2 m = mallinfo2();
    return {double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0), double(m.fordblks) / (1024.0 * 1024.0)};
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
    std::printf("signed in, timetable: %.1f MiB, %.1f of it anonymous, heaps %.1f in use\n", residentMiB(),
                statusMiB("RssAnon"), heapMiB().inUse);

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
        // The result sheet the checked homework opens with is closed, as a student must before
        // reaching anything under it; the comprehensive question (the fifth) is opened, then its
        // first clip is played.
        {"clip player", [&] { return KTHomeworkViewController::makeScreen(homework(fake::seed::kWorkChecked)); },
         [](KTBaseViewController *s) {
             auto *h = static_cast<KTHomeworkViewController *>(s);
             if (KTBaseViewController *window = KTCurrentWindow::contentViewController()) {
                 for (KTWorkSheet *sheet : window->findChildren<KTWorkSheet *>(Qt::FindDirectChildrenOnly))
                     sheet->dismiss();
             }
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

    // One visit: in, until it shows (or a few seconds in the room), out by its back action, until
    // the screen is gone.
    struct Visit {
        double playing;
        double after;
        bool shown;
        bool kept;
    };
    auto visit = [&](const MediaScreen &m) {
        KTBaseViewController *screen = m.make();
        QPointer<KTBaseViewController> guard(screen);
        const double before = residentMiB();
        stack->pushViewController(screen);
        const bool shown = m.showing ? waitFor([&] { return m.showing(screen); }, 15000) : (waitFor([] { return false; }, 3000), true);
        const double playing = residentMiB();
        m.leave(screen);
        waitFor([&] { return !guard && !stack->isAnimating(); }, 15000);
        // The client trims its heaps again once a left screen has settled.
        QTest::qWait(KTHeap::kSettleMs + 300);
        return Visit{playing - before, residentMiB(), shown, !guard.isNull()};
    };

    QStringList only;
    for (int i = 3; i < argc; ++i)
        only << QString::fromLocal8Bit(argv[i]);
    for (const MediaScreen &m : screens) {
        if (!only.isEmpty() && !only.contains(QLatin1String(m.name)))
            continue;
        const double before = residentMiB();
        std::printf("\n%s (before: %.1f MiB)\n", m.name, before);
        double first = 0;
        double last = 0;
        for (int round = 1; round <= rounds; ++round) {
            const Visit v = visit(m);
            last = v.after;
            if (round == 1)
                first = last;
            const HeapFigures heap = heapMiB();
            std::printf("  round %2d: %.1f MiB after leaving, %.1f of it anonymous, heaps %.1f in use and %.1f free "
                        "(%+.1f while playing%s%s)\n",
                        round, last, statusMiB("RssAnon"), heap.inUse, heap.keptFree, v.playing,
                        v.shown ? "" : ", no picture", v.kept ? ", screen kept" : "");
            std::fflush(stdout);
        }
        std::printf("  after %d rounds: %.1f MiB, %+.1f%% of the first round, %+.1f MiB over before\n", rounds, last,
                    first > 0 ? (last / first - 1) * 100 : 0, last - before);
    }

    // Converting frames with the graphics card loads OpenGL for good (a software renderer of about
    // 60 MiB on a display without one); the screens convert them themselves.
    QFile maps(QStringLiteral("/proc/self/maps"));
    const QByteArray mapped = maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
    const bool openGL = mapped.contains("_dri.so") || mapped.contains("libgallium") || mapped.contains("libLLVM");
    std::printf("\nOpenGL loaded by the screens: %s\n", openGL ? "yes" : "no");

    // Side by side, with the media framework loaded by both: a bare player, then the HLS screen,
    // several times over; the medians of what each adds while playing.
    auto median = [](QList<double> v) {
        std::sort(v.begin(), v.end());
        return v.isEmpty() ? 0.0 : v.at(v.size() / 2);
    };
    barePlayerCost(); // loads what only the bare player uses (its video widget draws with OpenGL)
    QList<double> bare;
    QList<double> hls;
    for (int i = 0; i < kSideBySide; ++i) {
        bare.append(barePlayerCost());
        hls.append(visit(screens.constFirst()).playing);
    }
    const double bareCost = median(bare);
    const double hlsCost = median(hls);
    std::printf("\nplaying the HLS stream (median of %d): the screen adds %.1f MiB, a bare QMediaPlayer with a "
                "QVideoWidget %.1f MiB: ratio %.2f\n",
                kSideBySide, hlsCost, bareCost, bareCost > 0 ? hlsCost / bareCost : 0.0);

    KTCurrentWindow::setCurrentWindowController(nullptr);
    window.reset();
    KTMainViewController::setRootFactory({});
    return 0;
}
