/*
 * Tests for the picture, audio/video and web page viewers. Each viewer is pushed onto the
 * navigation stack of a shared MainWindowHost and served files from the upload server of a
 * FakeSchool, which is started once in initTestCase. Local pictures and clips are written into a
 * temporary folder. init sets reachability back to reachable and drops old toasts, and cleanup
 * pops back to the root, so every test starts at depth 1. Whether the web engine was already in
 * the process is measured once, before any test runs.
 */
#include "MaterialsFixture.h"
#include "materials/KTPreviewH5ViewController.h"
#include "materials/KTPreviewImageViewController.h"
#include "materials/KTPreviewVideoViewController.h"
#include "platform/KTReachability.h"
#include "shell/KTBundle.h"
#include "shell/KTButton.h"
#include "shell/views/KTWebView.h"

#include <QImage>
#include <QSignalSpy>

#include <QFile>

namespace {

// Records the call-backs of every viewer and whether the pop had begun at each.
class BackRecorder : public KTPreviewImageViewControllerDelegate,
                     public KTPreviewVideoViewControllerDelegate,
                     public KTPreviewH5ViewControllerDelegate {
public:
    // The host is kept, not owned, so that each call-back can ask whether the stack is animating
    // at that moment.
    explicit BackRecorder(MainWindowHost *host) : m_host(host) {}
    // One entry per delegate call-back, in the order the calls came, naming the kind of viewer
    // that called.
    QStringList calls;
    // Runs parallel to calls, index for index: true when the host's stack was animating at the
    // time of the call.
    QList<bool> popping;
    void IMGViewBackRefresh() override { record(QStringLiteral("IMG")); }
    void refreshLoad() override { record(QStringLiteral("video")); }
    void H5ViewBackRefresh() override { record(QStringLiteral("H5")); }

private:
    // Both lists are appended together, so their sizes always match.
    void record(const QString &call)
    {
        calls << call;
        popping << m_host->stack()->isAnimating();
    }
    MainWindowHost *m_host;
};

} // namespace

// The picture, audio and video, and web page viewers: their frame, their content and their
// back button.
class TestViewers : public QObject {
    Q_OBJECT
    std::unique_ptr<fake::FakeSchool> m_school;
    // Started once in initTestCase and stopped in cleanupTestCase; every test pushes its viewers
    // onto this host.
    MainWindowHost m_host;
    // Holds the pictures and local clips; each data row writes its file again under the same name.
    QTemporaryDir m_dir;
    // It starts true, so webEngineWaitsForTheFirstPage fails unless initTestCase has measured a
    // process with no engine in it.
    bool m_webEngineAtStart = true; // any of it in the process before the first test

    static bool webEngineMapped()
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        // A maps file that cannot be opened counts as the engine being loaded, so the first check
        // of webEngineWaitsForTheFirstPage fails rather than passing without a look.
        return !maps.open(QIODevice::ReadOnly) || maps.readAll().contains("libQt6WebEngineCore");
    }

    QUrl served(const QString &name) const
    {
        // The URL of a named file in slot 0 of the fake upload server.
        return fake::UploadServer::fileUrl(m_school->upload().baseUrl(), 0, name);
    }

    // Writes a solid RGB32 picture of the given size into the temporary folder and returns its
    // path.
    QString picture(const QString &name, const QSize &size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = m_dir.filePath(name);
        image.save(path);
        return path;
    }

    // setName is called only when a name is given: the null default leaves the viewer as it is
    // when pushed without a name. Returns nullptr when imageLoaded does not come within 10 s.
    KTPreviewImageViewController *openImage(const QUrl &url, const QString &name = {})
    {
        auto *viewer = KTBaseViewController::create<KTPreviewImageViewController>(url);
        if (!name.isNull())
            viewer->setName(name);
        // The spy is attached before the push, so a signal emitted during the push itself is
        // caught.
        QSignalSpy loaded(viewer, &KTPreviewImageViewController::imageLoaded);
        m_host.push(viewer);
        // A local file may already have emitted imageLoaded by this point, so the wait happens
        // only when the spy is still empty.
        if (loaded.isEmpty() && !loaded.wait(10000))
            return nullptr;
        return viewer;
    }

    // Does not wait for playback; the tests poll the player's state themselves.
    KTPreviewVideoViewController *openVideo(const QString &url)
    {
        auto *viewer = KTBaseViewController::create<KTPreviewVideoViewController>();
        viewer->setUrl(url);
        // mediaAddresses compares the name label with this lesson name.
        viewer->setLessonName(QStringLiteral("听力材料"));
        m_host.push(viewer);
        return viewer;
    }

private slots:
    // Order matters: the folder, then the school server, then the host.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_school = std::make_unique<fake::FakeSchool>();
        QVERIFY(m_school->start());
        QVERIFY(m_host.start());
        // Taken here, before any test, so that it holds whichever tests run and in what order.
        m_webEngineAtStart = webEngineMapped() || KTWebView::isLoaded();
    }

    void cleanupTestCase() { m_host.stop(); }

    // noInternetNoticeStillShows sets reachability to false, so each test sets it back first. Old
    // toasts are dropped so that takeToasts only returns this test's toasts.
    void init()
    {
        KTReachability::sharedInstance().setOverride(true);
        m_host.takeToasts();
    }

    // Brings the depth back to 1; backPopsThenTellsTheDelegate checks for exactly that depth.
    void cleanup() { m_host.popToRoot(); }

    // Nothing of the web engine is in the process before a web page is shown; the first page
    // brings it.
    void webEngineWaitsForTheFirstPage()
    {
        QVERIFY(!m_webEngineAtStart);
        // Creating the viewer does not build its web view (see webPageLoadsWhenShown); the push
        // does, and that is what brings the engine in.
        auto *viewer = KTBaseViewController::create<KTPreviewH5ViewController>(served(QStringLiteral("reading.html")),
                                                                               QStringLiteral("拓展阅读"));
        m_host.push(viewer);
        QVERIFY(viewer->webView());
        QVERIFY(KTWebView::isLoaded());
        QVERIFY(webEngineMapped());
    }

    // Aspect ratios of the rows are 2.0 (wide), 0.1 (tall), and one picture smaller than the area.
    void pictureFitsTheArea_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("scaled");
        QTest::newRow("large picture, scaled down") << QSize(3000, 1500) << true;
        QTest::newRow("tall picture, scaled down") << QSize(300, 3000) << true;
        QTest::newRow("small picture, own size") << QSize(120, 80) << false;
    }

    void pictureFitsTheArea()
    {
        QFETCH(QSize, size);
        QFETCH(bool, scaled);
        auto *viewer = openImage(QUrl::fromLocalFile(picture(QStringLiteral("p.png"), size)), QStringLiteral("板书"));
        QVERIFY(viewer);
        // The viewer keeps the picture at its full source size, whatever size it is shown at.
        QCOMPARE(viewer->image().size(), size);
        const QRect area = viewer->imageContainerView()->rect();
        const QRect shown = viewer->imageRect();
        QVERIFY(area.contains(shown));
        // Centred to within one pixel, which allows for odd differences between the area and the
        // picture.
        QVERIFY(qAbs(shown.center().x() - area.center().x()) <= 1);
        QVERIFY(qAbs(shown.center().y() - area.center().y()) <= 1);
        if (scaled) {
            // Scaled pictures fill the area in one dimension and keep their ratio within 0.02. For
            // example, 3000×1500 in an area 800 wide is shown at 800×400.
            QVERIFY(shown.width() == area.width() || shown.height() == area.height());
            QVERIFY(qAbs(double(shown.width()) / shown.height() - double(size.width()) / size.height()) < 0.02);
        } else {
            // A small picture is not enlarged.
            QCOMPARE(shown.size(), size);
        }
        QCOMPARE(viewer->nameLabel()->text(), QStringLiteral("板书"));
        // The picture area starts 60 pixels below the top of its parent.
        QCOMPARE(viewer->imageContainerView()->geometry().top(), 60);
    }

    void remotePictureIsFetchedFirst()
    {
        auto *viewer = openImage(served(QStringLiteral("question.png")));
        QVERIFY(viewer);
        // The served question.png is 120×120, so a non-null result means the remote file was
        // fetched.
        QCOMPARE(viewer->image().size(), QSize(120, 120));
        // Pushed without a name, as homework and feedback push it.
        QCOMPARE(viewer->nameLabel()->text(), QString());
        // A name set after the push does not change the label.
        viewer->setName(QStringLiteral("late"));
        QCOMPARE(viewer->nameLabel()->text(), QString());
    }

    void missingPictureLeavesTheAreaEmpty()
    {
        auto *viewer = openImage(served(QStringLiteral("missing.png")));
        // Non-null means imageLoaded was emitted even though the load failed; openImage returns
        // nullptr only on a time-out.
        QVERIFY(viewer);
        QVERIFY(viewer->image().isNull());
        QVERIFY(viewer->imageRect().isEmpty());
        // Exactly one toast, with the localized load-failure text.
        QCOMPARE(m_host.takeToasts(), QStringList{KTLocalizedString(QStringLiteral("PREVIEW_LOAD_FAILED"))});
    }

    void noInternetNoticeStillShows()
    {
        // Marked unreachable, yet the local picture still loads. The viewer shows the no-network
        // toast and stays on top instead of being popped.
        KTReachability::sharedInstance().setOverride(false);
        auto *viewer = openImage(QUrl::fromLocalFile(picture(QStringLiteral("q.png"), QSize(40, 40))));
        QVERIFY(viewer);
        QCOMPARE(m_host.takeToasts(), QStringList{KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL"))});
        QCOMPARE(viewer->image().size(), QSize(40, 40));
        QCOMPARE(m_host.top(), viewer);
    }

    void backPopsThenTellsTheDelegate()
    {
        // Lives for the whole test, longer than each viewer it is set on.
        BackRecorder recorder(&m_host);
        auto *image = KTBaseViewController::create<KTPreviewImageViewController>(
            QUrl::fromLocalFile(picture(QStringLiteral("b.png"), QSize(20, 20))));
        image->setDelegate(&recorder);
        m_host.push(image);
        image->backButton()->click();
        image->backButton()->click(); // pressed again while it slides out
        // The second click, made during the slide-out, adds no call-back.
        QCOMPARE(recorder.calls, QStringList{QStringLiteral("IMG")});
        // The pop animates, so the depth is polled.
        QTRY_COMPARE(m_host.depth(), 1);
        // The delegate was called while the stack was animating, that is, after the pop had begun.
        QCOMPARE(recorder.popping, QList<bool>{true});

        auto *h5 = KTBaseViewController::create<KTPreviewH5ViewController>(served(QStringLiteral("reading.html")),
                                                                           QStringLiteral("拓展阅读"));
        h5->setDelegate(&recorder);
        m_host.push(h5);
        // The web page viewer's back action goes through the same pop-then-tell path.
        h5->e__back();
        QTRY_COMPARE(m_host.depth(), 1);
        QCOMPARE(recorder.calls.last(), QStringLiteral("H5"));

        // A delegate gone before the back button is simply absent.
        auto *video = openVideo(served(QStringLiteral("listening.wav")).toString());
        {
            BackRecorder gone(&m_host);
            video->setDelegate(&gone);
        }
        video->e__back();
        QTRY_COMPARE(m_host.depth(), 1);
        // Still two entries (IMG and H5): the video viewer's back reached no live delegate.
        QCOMPARE(recorder.calls.size(), 2);
    }

    // The student closes the main window: a playing viewer does not go on unseen (it ends as
    // with Back); a picture stays for the window's return.
    void closingTheWindowEndsWhatPlays_data()
    {
        QTest::addColumn<bool>("video");
        QTest::newRow("audio and video") << true;
        QTest::newRow("picture") << false;
    }
    void closingTheWindowEndsWhatPlays()
    {
        QFETCH(bool, video);
        // A QPointer becomes null when the viewer is deleted, which is how the video row sees its
        // end.
        QPointer<KTBaseViewController> viewer;
        if (video) {
            auto *player = openVideo(served(QStringLiteral("listening.wav")).toString());
            // Playback is waited for, so that the close happens while audio is playing.
            QTRY_COMPARE(player->player()->playbackState(), QMediaPlayer::PlayingState);
            viewer = player;
        } else {
            viewer = openImage(QUrl::fromLocalFile(picture(QStringLiteral("stays.png"), QSize(40, 30))));
            QVERIFY(viewer);
        }
        m_host.window->mainWindow()->close();
        if (video) {
            // The playing viewer is deleted and the stack goes back to its root.
            QTRY_VERIFY(!viewer);
            QCOMPARE(m_host.depth(), 1);
        } else {
            QVERIFY(hvtest::waitPastTimers(0));
            QVERIFY(viewer);
            QCOMPARE(m_host.top(), viewer.data());
        }
        // The window is shown again and waited for until exposed, so the next row starts with a
        // visible window.
        m_host.window->showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.window->mainWindow()));
    }

    void webPageLoadsWhenShown()
    {
        auto *viewer = KTBaseViewController::create<KTPreviewH5ViewController>(served(QStringLiteral("reading.html")),
                                                                               QStringLiteral("拓展阅读"));
        // The web view does not exist until the viewer is shown.
        QVERIFY(!viewer->webView());
        m_host.push(viewer);
        QWidget *web = viewer->webView();
        QVERIFY(web);
        // The page's own title shows that it has loaded (the load may finish before any spy here).
        QTRY_COMPARE_WITH_TIMEOUT(KTWebView::title(web), QStringLiteral("拓展阅读"), 20000);
        QCOMPARE(web->property("url").toUrl(), served(QStringLiteral("reading.html")));
        // The view is a real QWebEngineView.
        QCOMPARE(QString::fromLatin1(web->metaObject()->className()), QStringLiteral("QWebEngineView"));
        // The page fills the viewer's container exactly.
        QCOMPARE(web->geometry(), viewer->h5ContainerView()->geometry());
        QCOMPARE(viewer->nameLabel()->text(), QStringLiteral("拓展阅读"));
    }

    // The "empty" row matches no branch below, so the address stays an empty string.
    void mediaAddresses_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("plays");
        QTest::newRow("remote audio") << "remote" << true;
        QTest::newRow("local file with the file prefix") << "local" << true;
        QTest::newRow("error page") << "404" << false;
        QTest::newRow("not media") << "garbage" << false;
        QTest::newRow("no address") << "empty" << false;
    }

    void mediaAddresses()
    {
        QFETCH(QString, kind);
        QFETCH(bool, plays);
        // expected is set only for the rows that play.
        QString url;
        QUrl expected;
        if (kind == QLatin1String("remote")) {
            expected = served(QStringLiteral("listening.wav"));
            url = expected.toString();
        } else if (kind == QLatin1String("local")) {
            QFile f(m_dir.filePath(QStringLiteral("clip.wav")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Uses the same bytes as the served listening.wav, so the local and remote rows play
            // the same media.
            f.write(m_school->upload().file(0, QStringLiteral("listening.wav"))->data);
            f.close();
            expected = QUrl::fromLocalFile(f.fileName());
            url = QStringLiteral("file://") + f.fileName();
        } else if (kind == QLatin1String("404")) {
            url = served(QStringLiteral("missing.mp4")).toString();
        } else if (kind == QLatin1String("garbage")) {
            QFile f(m_dir.filePath(QStringLiteral("clip.mp4")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 4096 bytes of 'x' under an .mp4 name: not media.
            f.write(QByteArray(4096, 'x'));
            f.close();
            url = QStringLiteral("file://") + f.fileName();
        }
        auto *viewer = openVideo(url);
        QCOMPARE(viewer->nameLabel()->text(), QStringLiteral("听力材料"));
        if (plays) {
            // The source is already set by the time push returns.
            QCOMPARE(viewer->player()->source(), expected);
            QTRY_COMPARE_WITH_TIMEOUT(viewer->player()->playbackState(), QMediaPlayer::PlayingState, 10000);
            // A positive duration shows that the media was actually decoded.
            QTRY_VERIFY_WITH_TIMEOUT(viewer->player()->duration() > 0, 10000);
            QVERIFY(!viewer->hasFailed());
            QVERIFY(viewer->failureLabel()->isHidden());
        } else {
            // Failures may take up to 15 s to be reported.
            QTRY_VERIFY_WITH_TIMEOUT(viewer->hasFailed(), 15000);
            QVERIFY(viewer->failureLabel()->isVisible());
            QCOMPARE(viewer->failureLabel()->text(), KTLocalizedString(QStringLiteral("MEDIA_PLAY_FAILED")));
        }
    }

    void generatedVideoPlays()
    {
        // intro.avi must give video, a frame drawn in the view and a duration of at least 3000 ms.
        auto *viewer = openVideo(served(QStringLiteral("intro.avi")).toString());
        QTRY_COMPARE_WITH_TIMEOUT(viewer->player()->playbackState(), QMediaPlayer::PlayingState, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(viewer->player()->hasVideo(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(viewer->playerView()->hasFrame(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(viewer->player()->duration() >= 3000, 10000);
        QVERIFY(!viewer->hasFailed());
    }
};

HV_TEST_MAIN(TestViewers)
#include "tst_viewers.moc"
