// The classroom screen under video load, in one run against the video-meeting stand-in:
//
// 1. Placing a stream change of 12 students. The screen joins a call whose room (served here
//    on loopback) holds the teacher and 12 students, then the meeting reports, in turn, the
//    teacher alone and the teacher with all 12 students. Each timed round runs from handing
//    the full report to the stand-in until the screen holds 12 strip tiles at their places and
//    the window has finished a paint in which every tile that can be seen drew itself.
//    Median of many rounds.
//
// 2. CPU per second of the classroom at rest with five moving test videos (the teacher in the
//    main view and four students in the strip; the own tile shows no camera), against five bare
//    QVideoWidgets showing the same pictures. The bare window has the classroom's size, and its
//    five video widgets have the size and place of the classroom's five video views. Their
//    frames are drawn with the same QPainter steps the stand-in's views use for their moving
//    picture (colour bars tinted per participant, a sweeping bar, the name), at the size of the
//    widget, every 66 ms (the stand-in's rate), and handed to each widget's video sink as a
//    QVideoFrame. Only one window is shown at a time; each is measured in windows of wall time
//    that alternate with the others', after a short settling, by the process's CPU time
//    (all its threads, user and system). A third window holds just the stand-in's five video
//    views at the same places: what the classroom's tiles, overlays and bars add around them.
//    With HV_XSERVER_PID set, the display server's CPU over the same windows is printed too
//    (read from /proc, so only to the kernel's tick of 10 ms).
//    QVideoWidget draws through OpenGL; without a graphics card (Xvfb here) that is Mesa's
//    software renderer, whose threads count in the process's time, so the bare widgets cost
//    more here than on a desktop with a GPU.
//
// Run through the run_classroom_bench target (bench/classroom/run_classroom.sh), which gives it
// its own Xvfb: the offscreen platform paints differently. Never part of the tests.
//
//   bench_classroom [ROUNDS] [SECONDS]

#include "classroom/KTMeetingViewController.h"
#include "platform/KTSettings.h"
#include "shell/KTNetAPIClientManager.h"
#include "shell/KTUserModel.h"
#include "shell/XYLinkUtil.h"

#include "HttpServer.h"

#include <XYLinkSDK/XYLinkSDKScript.h>
#include <XYLinkSDK/XYLinkSDKVideoView.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

constexpr int kStudents = 12;
constexpr int kMovingVideos = 5;
constexpr int kFrameIntervalMs = 66; // the stand-in's rate for its moving pictures
const QSize kWindowSize(1280, 800);
const QString kCallNumber = QStringLiteral("88001");

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// User and system time of another process from /proc, or -1 when it cannot be read.
double otherProcessCpuMs(qint64 pid)
{
    if (pid <= 0)
        return -1;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble();
    return ticks * 1e3 / double(sysconf(_SC_CLK_TCK));
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The top-level window: knows when it last finished painting (its backing store's sync).
class PaintedWindow : public QWidget {
public:
    qint64 lastSyncNs = -1;
    const QElapsedTimer *clock = nullptr;

protected:
    bool event(QEvent *e) override
    {
        const bool done = QWidget::event(e);
        if (e->type() == QEvent::UpdateRequest && clock)
            lastSyncNs = clock->nsecsElapsed();
        return done;
    }
};

// Notes the time of every widget's last paint while installed on the application.
class PaintLog : public QObject {
public:
    explicit PaintLog(const QElapsedTimer &clock)
        : m_clock(clock)
    {
    }
    QHash<const QObject *, qint64> last;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            last.insert(watched, m_clock.nsecsElapsed());
        return false;
    }

private:
    const QElapsedTimer &m_clock;
};

// Counts the paints of the widgets it is installed on: the pictures the videos showed.
class PictureCount : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

XYLinkSDKScript::Participant person(qint64 pid, const QString &alias, const QString &name)
{
    XYLinkSDKScript::Participant p;
    p.pid = pid;
    p.deviceAlias = alias;
    p.deviceId = QStringLiteral("dev-%1").arg(pid);
    p.remoteID = 9100000 + pid;
    p.remoteName = name;
    return p;
}

// The teacher (whose device answers to the lesson's call number) and the students.
QList<XYLinkSDKScript::Participant> classOf(int students)
{
    QList<XYLinkSDKScript::Participant> people{person(1, kCallNumber, QStringLiteral("Teacher Wang"))};
    for (int i = 0; i < students; ++i)
        people.append(person(2 + i, QString::number(9100002 + i), QStringLiteral("Student %1").arg(i + 1)));
    return people;
}

QList<XYLinkSDKLayoutInfoPtr> streamsOf(const QList<XYLinkSDKScript::Participant> &people)
{
    QList<XYLinkSDKLayoutInfoPtr> streams;
    for (const auto &p : people)
        streams.append(XYLinkSDKScript::streamOf(p));
    return streams;
}

// The stand-in's moving test picture, drawn the same way into a frame of `size`.
void drawTestPicture(QImage &image, const XYLinkSDKScript::Participant &who, int tick)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const int width = image.width();
    const int height = image.height();
    painter.fillRect(image.rect(), QColor(24, 26, 30));
    static const QColor bars[] = {QColor(192, 192, 192), QColor(192, 192, 0), QColor(0, 192, 192),
                                  QColor(0, 192, 0), QColor(192, 0, 192), QColor(192, 0, 0), QColor(0, 0, 192)};
    const int count = int(std::size(bars));
    const qreal w = qreal(width) / count;
    const int hueShift = int(who.remoteID % 360);
    for (int i = 0; i < count; ++i) {
        QColor c = bars[i];
        if (c.hsvHue() >= 0)
            c.setHsv((c.hsvHue() + hueShift) % 360, c.hsvSaturation(), c.value());
        painter.fillRect(QRectF(i * w, 0, w + 1, height), c.darker(140));
    }
    const qreal barWidth = qMax<qreal>(6, width / 12.0);
    const qreal travel = width + barWidth;
    const qreal x = std::fmod(tick * travel / 45.0, travel) - barWidth;
    painter.fillRect(QRectF(x, 0, barWidth, height), QColor(255, 255, 255, 150));
    QFont font = QApplication::font();
    font.setPixelSize(qMax(10, qMin(width, height) / 7));
    painter.setFont(font);
    const QRectF box(0, height * 0.38, width, height * 0.24);
    painter.fillRect(box, QColor(0, 0, 0, 140));
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, who.remoteName);
}

// A bare QVideoWidget fed the test picture at the stand-in's rate while it is shown.
class BareVideo : public QVideoWidget {
public:
    BareVideo(const XYLinkSDKScript::Participant &who, int *pictures, QWidget *parent)
        : QVideoWidget(parent)
        , m_who(who)
        , m_pictures(pictures)
    {
        m_timer.setInterval(kFrameIntervalMs);
        connect(&m_timer, &QTimer::timeout, this, [this] { pushFrame(); });
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QVideoWidget::showEvent(event);
        m_timer.start();
    }
    void hideEvent(QHideEvent *event) override
    {
        QVideoWidget::hideEvent(event);
        m_timer.stop();
    }

private:
    void pushFrame()
    {
        const QSize size = this->size() * devicePixelRatio();
        if (m_image.size() != size)
            m_image = QImage(size, QImage::Format_RGB32);
        drawTestPicture(m_image, m_who, ++m_tick);
        QVideoFrame frame(QVideoFrameFormat(size, QVideoFrameFormat::Format_BGRX8888));
        if (!frame.map(QVideoFrame::WriteOnly))
            return;
        const qsizetype rowBytes = qMin<qsizetype>(frame.bytesPerLine(0), m_image.bytesPerLine());
        for (int y = 0; y < size.height(); ++y)
            std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), m_image.constScanLine(y), rowBytes);
        frame.unmap();
        videoSink()->setVideoFrame(frame);
        ++*m_pictures;
    }

    XYLinkSDKScript::Participant m_who;
    int *m_pictures;
    QTimer m_timer;
    QImage m_image;
    int m_tick = 0;
};

struct CpuSample {
    double processMsPerS = 0;
    double serverMsPerS = -1;
};

CpuSample measureCpu(int wallMs, qint64 serverPid)
{
    QElapsedTimer wall;
    const double cpu0 = processCpuMs();
    const double server0 = otherProcessCpuMs(serverPid);
    wall.start();
    runFor(wallMs);
    const double seconds = wall.nsecsElapsed() / 1e9;
    CpuSample sample;
    sample.processMsPerS = (processCpuMs() - cpu0) / seconds;
    if (server0 >= 0)
        sample.serverMsPerS = (otherProcessCpuMs(serverPid) - server0) / seconds;
    return sample;
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 41;
    const int seconds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    const qint64 serverPid = qEnvironmentVariableIntValue("HV_XSERVER_PID");

    // The room service: the teacher and 12 students are in the lesson's call.
    const QList<XYLinkSDKScript::Participant> everybody = classOf(kStudents);
    fake::HttpServer rooms;
    rooms.route("GET", QStringLiteral("/rooms/([^/]+)"), [&everybody](const fake::HttpRequest &) {
        QJsonArray list;
        for (const auto &p : everybody)
            list.append(QJsonObject{{"pid", p.pid},
                                    {"deviceAlias", p.deviceAlias},
                                    {"deviceId", p.deviceId},
                                    {"remoteID", p.remoteID},
                                    {"remoteName", p.remoteName}});
        return fake::HttpResponse::json(
            QJsonDocument(QJsonObject{{"participants", list}, {"secondsLeft", 0}}).toJson(QJsonDocument::Compact));
    });
    if (!rooms.listen()) {
        std::fprintf(stderr, "the room service did not start\n");
        return 1;
    }
    // Nobody answers the screen's REST requests or its signalling connection.
    KTNetAPIClientManager::sharedInstance().setDefaultClientWithBaseURL(QUrl(QStringLiteral("http://127.0.0.1:9/")));
    KTSettings::sharedInstance().signalHost = QStringLiteral("127.0.0.1");
    KTSettings::sharedInstance().signalPort = 9;
    KTSettings::sharedInstance().xylinkRoomServer = rooms.baseUrl().toString();
    XYLinkSDKScript::setLocalCameraAllowed(false);

    bool started = false;
    XYLinkUtil::sharedInstance().initWithBlock([&started] { started = true; });
    if (!waitFor([&] { return started; }, 10000)) {
        std::fprintf(stderr, "the meeting SDK did not start\n");
        return 1;
    }

    KTUserModel::sharedInstance().setPlayerId(9100099);
    KTUserModel::sharedInstance().setNickname(QStringLiteral("Mei Lin"));
    auto lesson = std::make_shared<KTLessonModel>();
    lesson->setName(QStringLiteral("Algebra 3"));
    lesson->setCallNumber(kCallNumber);
    lesson->setMeetingRoomNumber(kCallNumber);
    auto *screen = KTBaseViewController::create<KTMeetingViewController>();
    screen->setLessonModel(lesson);

    QElapsedTimer clock;
    clock.start();
    PaintedWindow window;
    window.clock = &clock;
    window.setWindowTitle(QStringLiteral("classroom"));
    window.resize(kWindowSize);
    screen->view()->setParent(&window);
    screen->view()->setGeometry(QRect(QPoint(0, 0), kWindowSize));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the classroom window did not appear\n");
        return 1;
    }
    // The call connects and the room's roster arrives; the first window of videos follows.
    if (!waitFor([&] { return screen->videoViewArray().size() == int(XYLinkUtil::WindowLength); }, 10000)) {
        std::fprintf(stderr, "the room's videos did not arrive (%lld tiles)\n",
                     qlonglong(screen->videoViewArray().size()));
        return 1;
    }

    // ---- 1. A stream change with 12 students ----
    const QList<XYLinkSDKLayoutInfoPtr> teacherOnly = streamsOf(everybody.mid(0, 1));
    const QList<XYLinkSDKLayoutInfoPtr> fullClass = streamsOf(everybody);
    PaintLog paints(clock);
    app.installEventFilter(&paints);
    std::vector<double> placeMs;
    const auto placed = [&] {
        const QList<KTParticipantVideoView *> tiles = screen->videoViewArray();
        if (tiles.size() != kStudents)
            return false;
        const double cell = 0.25 * screen->participantScrollView()->width();
        for (int i = 0; i < kStudents; ++i) {
            XYLinkSDKVideoView *video = tiles[i]->videoView();
            if (!video->isVisible() || video->size().isEmpty()
                || tiles[i]->parentWidget()->x() != qRound(i * cell))
                return false;
        }
        return true;
    };
    for (int round = 0; round < rounds + 1; ++round) {
        XYLinkSDKScript::deliverVideoStreams(teacherOnly);
        if (!waitFor([&] { return screen->videoViewArray().isEmpty(); }, 5000)) {
            std::fprintf(stderr, "the strip did not empty\n");
            return 1;
        }
        runFor(150);

        const qint64 t0 = clock.nsecsElapsed();
        XYLinkSDKScript::deliverVideoStreams(fullClass);
        qint64 placedAt = -1;
        const bool drawn = waitFor([&] {
            if (placedAt < 0) {
                if (!placed())
                    return false;
                placedAt = clock.nsecsElapsed();
            }
            if (window.lastSyncNs < placedAt)
                return false;
            // Every tile that can be seen has drawn its video since the report came.
            for (KTParticipantVideoView *tile : screen->videoViewArray()) {
                XYLinkSDKVideoView *video = tile->videoView();
                if (!video->visibleRegion().isEmpty() && paints.last.value(video, -1) < t0)
                    return false;
            }
            return true;
        }, 5000);
        if (!drawn) {
            std::fprintf(stderr, "the 12 tiles were not placed and drawn\n");
            return 1;
        }
        if (round > 0) // the first round warms caches and fonts
            placeMs.push_back((window.lastSyncNs - t0) / 1e6);
    }
    app.removeEventFilter(&paints);

    // ---- 2. At rest with five moving videos, against bare QVideoWidgets ----
    const QList<XYLinkSDKScript::Participant> five = everybody.mid(0, kMovingVideos);
    XYLinkSDKScript::deliverVideoStreams(streamsOf(five));
    if (!waitFor([&] { return screen->videoViewArray().size() == kMovingVideos - 1; }, 5000)) {
        std::fprintf(stderr, "the five videos were not shown\n");
        return 1;
    }
    runFor(1000); // slides, the scroll button's delay and late requests settle

    // The five video areas as the classroom places them.
    QList<QRect> areas{QRect(screen->mainVideoView()->videoView()->mapTo(&window, QPoint(0, 0)),
                             screen->mainVideoView()->videoView()->size())};
    for (KTParticipantVideoView *tile : screen->videoViewArray())
        areas.append(QRect(tile->videoView()->mapTo(&window, QPoint(0, 0)), tile->videoView()->size()));

    PictureCount classroomPictures;
    screen->mainVideoView()->videoView()->installEventFilter(&classroomPictures);
    for (KTParticipantVideoView *tile : screen->videoViewArray())
        tile->videoView()->installEventFilter(&classroomPictures);

    QWidget bare;
    bare.setWindowTitle(QStringLiteral("bare video widgets"));
    bare.resize(kWindowSize);
    int barePictures = 0;
    for (int i = 0; i < kMovingVideos; ++i) {
        auto *video = new BareVideo(five.at(i), &barePictures, &bare);
        video->setGeometry(areas.at(i));
    }

    // The stand-in's own five video views in a plain window: what the classroom adds around them.
    QWidget plain;
    plain.setWindowTitle(QStringLiteral("video views alone"));
    plain.resize(kWindowSize);
    PictureCount plainPictures;
    for (int i = 0; i < kMovingVideos; ++i) {
        auto *video = new XYLinkSDKVideoView(&plain);
        video->installEventFilter(&plainPictures);
        video->setNameLableShow(false);
        video->setEnableBorder(false);
        video->setLayoutInfo(XYLinkSDKScript::streamOf(five.at(i)));
        video->setGeometry(areas.at(i));
    }

    struct Side {
        const char *name;
        QWidget *window;
        const int *pictures;
        std::vector<double> cpu, server, picturesPerS;
    };
    std::vector<Side> sides{{"classroom", &window, &classroomPictures.count, {}, {}, {}},
                            {"bare QVideoWidget x5", &bare, &barePictures, {}, {}, {}},
                            {"stand-in video views x5", &plain, &plainPictures.count, {}, {}, {}}};
    for (Side &side : sides)
        side.window->hide();
    for (int s = 0; s < seconds; ++s) {
        for (Side &side : sides) {
            side.window->show();
            if (!QTest::qWaitForWindowExposed(side.window)) {
                std::fprintf(stderr, "the window \"%s\" did not appear\n", side.name);
                return 1;
            }
            runFor(500);
            const int pictures = *side.pictures;
            const CpuSample sample = measureCpu(1000, serverPid);
            side.picturesPerS.push_back(*side.pictures - pictures);
            side.cpu.push_back(sample.processMsPerS);
            side.server.push_back(sample.serverMsPerS);
            side.window->hide();
        }
    }

    QString areaText;
    for (const QRect &r : std::as_const(areas))
        areaText += QStringLiteral(" %1x%2").arg(r.width()).arg(r.height());
    std::printf("classroom, %dx%d window\n", kWindowSize.width(), kWindowSize.height());
    const QByteArray heading = QStringLiteral("stream change, %1 rounds").arg(placeMs.size()).toUtf8();
    const QByteArray change = QStringLiteral("teacher + %1 students, placed and painted").arg(kStudents).toUtf8();
    std::printf("%-42s %10s %8s %8s\n", heading.constData(), "median ms", "min ms", "max ms");
    std::printf("%-42s %10.1f %8.1f %8.1f\n", change.constData(), median(placeMs),
                *std::min_element(placeMs.begin(), placeMs.end()), *std::max_element(placeMs.begin(), placeMs.end()));
    std::printf("\n%d moving videos at %.0f fps (video areas%s), median of %d one-second windows\n", kMovingVideos,
                1000.0 / kFrameIntervalMs, qPrintable(areaText), seconds);
    const bool withServer = sides.front().server.front() >= 0;
    std::printf("%-26s %14s %8s %16s%s\n", "", "CPU ms per s", "ratio", "pictures per s",
                withServer ? "  display server ms per s" : "");
    const double bareMs = median(sides.at(1).cpu);
    for (const Side &side : sides) {
        std::printf("%-26s %14.1f %7.2fx %16.0f", side.name, median(side.cpu), median(side.cpu) / bareMs,
                    median(side.picturesPerS));
        if (withServer)
            std::printf("  %24.1f", median(side.server));
        std::printf("\n");
    }

    window.hide();
    XYLinkUtil::sharedInstance().hangup();
    delete screen;
    return 0;
}
