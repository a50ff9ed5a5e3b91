/*
 * Qt Test suite for the meeting screen controller. Before each test, init builds a fresh
 * controller in a 1280x800 window. Tests then feed it synthetic stream reports, socket events and
 * room states, and check geometry, which participant each view shows, the stage (up-platform)
 * state and rendering. The anonymous-namespace helpers build stream records from short
 * descriptors, and pidOf reads back the participant id a view shows. The user model, XYLinkUtil
 * and the capture-access prober are process-wide singletons, so cleanup resets the stage state
 * there, keeping one test's stage from reaching the next.
 */
#include "HvTest.h"

#include "classroom/KTMeetingViewController.h"
#include "platform/KTCaptureAccess.h"
#include "platform/KTPlacement.h"
#include "shell/views/KTRoundedView.h"
#include "shell/KTBundle.h"
#include "shell/KTNetAPIClientManager.h"
#include "shell/KTUserModel.h"
#include "shell/XYLinkUtil.h"

#include <XYLinkSDK/XYLinkSDKVideoView.h>

#include <QJsonArray>
#include <QLabel>

namespace {

// Player id given to the user model in every init; rows that stage "self" and the local-view
// checks expect this value back.
constexpr qint64 kOwnPlayerId = 7001;

// A stream record: "t1" teacher camera, "c2" shared content, "s5" a student (player 9005).
KTVideoModelPtr stream(const QString &desc)
{
    // Example: "s11" gives kind 's', participantId 11, remoteID 9011, isContent false and call
    // number "dev-s11"; "c2" gives participantId 2 with isContent true.
    auto info = std::make_shared<XYLinkSDKLayoutInfo>();
    const QChar kind = desc.at(0);
    // Everything after the kind letter is parsed as the id; a non-numeric tail makes toLongLong
    // return 0, so such descriptors all collide on id 0.
    info->participantId = desc.mid(1).toLongLong();
    // The 9000 offset is the link between descriptors and the player ids used elsewhere, e.g. 9011
    // in the stage tests stands for "s11".
    info->remoteID = 9000 + info->participantId;
    info->remoteName = desc;
    info->isContent = kind == QLatin1Char('c');
    // The same value ownVideoOnStage restores after setting the camera-off state 2, so each
    // generated stream starts in that state.
    info->layoutState = 6;
    auto model = std::make_shared<KTVideoModel>();
    model->setLayoutInfo(info);
    // Only the teacher record carries "dev-88001", which contains the lesson call number "88001"
    // set in init; every other record gets "dev-" plus its own descriptor.
    model->setCallNumber(kind == QLatin1Char('t') ? QStringLiteral("dev-88001") : QStringLiteral("dev-%1").arg(desc));
    return model;
}

// descs is taken by value, so the generated students are appended to a copy. streams({"t1"}, 3)
// yields t1, s10, s11, s12, whose remote ids are 9010 to 9012.
QList<KTVideoModelPtr> streams(QStringList descs, int students = 0)
{
    for (int i = 0; i < students; ++i)
        descs << QStringLiteral("s%1").arg(10 + i);
    QList<KTVideoModelPtr> list;
    for (const QString &desc : descs)
        list.append(stream(desc));
    return list;
}

qint64 pidOf(const KTVideoView *view)
{
    // Returns -1 for a null view or a view without a model, the value placement_data uses to mean
    // no view is expected.
    return view && view->model() ? view->model()->layoutInfo()->participantId : -1;
}

} // namespace

class TestMeetingVideo : public QObject {
    Q_OBJECT
    QWidget *m_window = nullptr;
    // Recreated in init and deleted in cleanup; titleHoldsTheWholeName replaces it mid-test, so
    // tests must always read it through the member.
    KTMeetingViewController *m_screen = nullptr;

private slots:
    // Runs once before all tests; both settings stay in force until cleanupTestCase.
    void initTestCase()
    {
        // The screen asks for the room state and the cups when it shows; nobody answers here.
        KTNetAPIClientManager::sharedInstance().setDefaultClientWithBaseURL(QUrl(QStringLiteral("http://127.0.0.1:9/")));
        // Each shown screen looks at the camera and the microphone. The machine's sound server
        // answers late under load: past the time bound an access alert would block the clicks
        // of a later test, and a look still under way when the program ends brings it down.
        KTCaptureAccess::setProberForTesting([](KTCaptureAccess::Device, std::function<void(KTCaptureAccess::Status)> answer) {
            // The prober answers at once with Granted for every device, so no access check is left
            // pending.
            answer(KTCaptureAccess::Status::Granted);
        });
    }
    // An empty function is handed over, so the test prober does not outlive the suite.
    void cleanupTestCase() { KTCaptureAccess::setProberForTesting({}); }
    // Each test starts with the same user ("Mei Lin", player 7001), a lesson named "Algebra 3" and
    // a controller whose view fills a shown 1280x800 window. Exposure is awaited so
    // layout-dependent checks see real sizes.
    void init()
    {
        KTUserModel::sharedInstance().setPlayerId(kOwnPlayerId);
        KTUserModel::sharedInstance().setNickname(QStringLiteral("Mei Lin"));
        auto lesson = std::make_shared<KTLessonModel>();
        lesson->setName(QStringLiteral("Algebra 3"));
        lesson->setCallNumber(QStringLiteral("88001"));
        m_screen = KTBaseViewController::create<KTMeetingViewController>();
        m_screen->setLessonModel(lesson);
        m_window = new QWidget;
        m_window->resize(1280, 800);
        m_screen->view()->setParent(m_window);
        m_screen->view()->setGeometry(0, 0, 1280, 800);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    // The controller is deleted before the window that holds its view. Stage flags set by tests on
    // the XYLinkUtil singleton are cleared so they cannot reach the next test.
    void cleanup()
    {
        delete m_screen;
        delete m_window;
        XYLinkUtil::sharedInstance().setHasUpPlatformer(false);
        XYLinkUtil::sharedInstance().setUpPlatformModel(nullptr);
        // Forgets the roster a test gave it, and the stage.
        XYLinkUtil::sharedInstance().hangup();
    }

    // Checks layout ratios of an untouched screen, with 1.5 px slack for rounding. For example, a
    // 1280 px wide video must be 720 ± 1.5 px high. In quiz arrangement, a 1200 px main container
    // gives a 1140 px video.
    void viewTreeProportions()
    {
        QWidget *video = m_screen->mainVideoContainerView();
        // 16:9, and the title holds the lesson's name in a font of 0.44 of its height.
        QTRY_VERIFY(video->height() > 0);
        QVERIFY(qAbs(video->width() * 9.0 / 16 - video->height()) <= 1.5);
        QCOMPARE(m_screen->lessonNameTextField()->text(), QStringLiteral("Algebra 3"));
        QTRY_COMPARE(m_screen->lessonNameTextField()->font().pixelSize(),
                     qRound(0.44 * m_screen->titleContainerView()->height()));
        // With no streams reported, the strip has nothing to scroll, so the button starts disabled
        // with its disabled image.
        QVERIFY(!m_screen->scrollButton()->isEnabled());
        QCOMPARE(m_screen->scrollImageView()->imageName(), QStringLiteral("icon_scroll_disable"));
        // The quiz arrangement keeps 16:9 from 95 % of the main container's width.
        m_screen->layoutQuizArrangement();
        QTRY_COMPARE(video->width(), qRound(0.95 * m_screen->mainContainerView()->width()));
        // Switching back must restore the 16:9 shape, not just keep the quiz width.
        m_screen->layoutNormalArrangement();
        QTRY_VERIFY(qAbs(video->width() * 9.0 / 16 - video->height()) <= 1.5);
    }

    // The title is as wide as the lesson's name in the font the name is drawn with, whatever
    // the window's size and however the window got there.
    void titleHoldsTheWholeName_data()
    {
        // Each row gives a lesson name and the window sizes to go through in order; the first size
        // is the one the window is shown at.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<QSize>>("sizes");
        const QString lesson = QStringLiteral("Lesson 501");
        QTest::newRow("shown at 1280x800") << lesson << QList<QSize>{{1280, 800}};
        QTest::newRow("shown small, then large") << lesson << QList<QSize>{{960, 600}, {1920, 1080}};
        QTest::newRow("shown large, then small") << lesson << QList<QSize>{{1920, 1080}, {1000, 640}};
        QTest::newRow("long name") << QStringLiteral("Lesson 501: Fractions and Decimals")
                                   << QList<QSize>{{1152, 702}, {1280, 800}, {800, 500}};
        QTest::newRow("Chinese name") << QStringLiteral("五年级数学 第三单元") << QList<QSize>{{1280, 800}, {960, 600}};
    }
    // Rebuilds the controller with the row's lesson name instead of the one from init. The window
    // is hidden while the view is reparented and resized, so it is first exposed at the row's
    // first size.
    void titleHoldsTheWholeName()
    {
        QFETCH(QString, name);
        QFETCH(QList<QSize>, sizes);
        delete m_screen;
        auto lesson = std::make_shared<KTLessonModel>();
        lesson->setName(name);
        m_screen = KTBaseViewController::create<KTMeetingViewController>();
        m_screen->setLessonModel(lesson);
        m_window->hide();
        m_window->resize(sizes.first());
        m_screen->view()->setParent(m_window);
        m_screen->view()->setGeometry(QRect(QPoint(0, 0), sizes.first()));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QWidget *title = m_screen->titleContainerView();
        QLabel *label = m_screen->lessonNameTextField();
        for (const QSize &size : sizes) {
            m_window->resize(size);
            m_screen->view()->setGeometry(QRect(QPoint(0, 0), size));
            // Title height follows the video height at 44/738. Example: video height 738 gives
            // title 44 and font pixel size qRound(19.36) = 19; video height 540 gives title 32 and
            // font 14.
            const int titleHeight = qRound(m_screen->mainVideoContainerView()->height() * 44.0 / 738);
            QTRY_COMPARE(title->height(), titleHeight);
            QCOMPARE(label->font().pixelSize(), qRound(0.44 * titleHeight));
            // Text width is measured with the label's own font, so the check follows whatever
            // pixel size the layout picked.
            const int textWidth = QFontMetrics(label->font()).horizontalAdvance(name);
            // Diagnostic text printed only when one of the next checks fails, naming the size and
            // the three widths.
            const QString where = QStringLiteral("%1x%2: text %3, label %4, title %5")
                                      .arg(size.width()).arg(size.height()).arg(textWidth)
                                      .arg(label->width()).arg(title->width());
            QVERIFY2(label->width() >= textWidth, qPrintable(where));
            // The title is the text plus 16 px padding on each side, within 2 px. Example: 300 px
            // of text needs a title of 330 to 334 px.
            QVERIFY2(qAbs(title->width() - (textWidth + 32)) <= 2, qPrintable(where));
            // The label sits inside that padding at full title height.
            QCOMPARE(label->geometry(), QRect(16, 0, title->width() - 32, title->height()));
        }
    }

    // Covers 0, 1, 3, 4, 5 and 12 students. A teacher alone fills the main view with no teacher
    // column. Shared content takes the main view, and the teacher (pid 1) moves to the column. An
    // empty report shows nothing (-1).
    void placement_data()
    {
        QTest::addColumn<QStringList>("report");
        QTest::addColumn<int>("students");
        QTest::addColumn<qint64>("mainPid");
        QTest::addColumn<qint64>("teacherTilePid"); // -1: no teacher column
        for (int n : {0, 1, 3, 4, 5, 12}) {
            // addRow formats the row name printf-style, e.g. "teacher and 4 students".
            QTest::addRow("teacher and %d students", n) << QStringList{"t1"} << n << 1ll << -1ll;
            QTest::addRow("content shared, %d students", n) << QStringList{"c2", "t1"} << n << 2ll << 1ll;
        }
        QTest::newRow("teacher missing") << QStringList{} << 2 << -1ll << -1ll;
    }
    void placement()
    {
        QFETCH(QStringList, report);
        QFETCH(int, students);
        QFETCH(qint64, mainPid);
        QFETCH(qint64, teacherTilePid);

        m_screen->videoStreamChanged(streams(report, students));

        QCOMPARE(pidOf(m_screen->mainVideoView()), mainPid);
        const bool column = teacherTilePid >= 0;
        // A null or hidden container both count as "no column", so this holds whether the
        // controller hides the column or never builds it.
        QCOMPARE(m_screen->speakerVideoContainerView() && m_screen->speakerVideoContainerView()->isVisible(), column);
        if (column)
            QCOMPARE(pidOf(m_screen->speakerVideoView()), teacherTilePid);
        const QList<KTParticipantVideoView *> tiles = m_screen->videoViewArray();
        QCOMPARE(tiles.size(), students);
        for (int i = 0; i < students; ++i) {
            // Student tiles keep report order: s10, s11, ... at indexes 0, 1, ...
            QCOMPARE(pidOf(tiles[i]), 10 + i);
            // Quarter-width places from the left, in report order.
            QTRY_COMPARE(tiles[i]->parentWidget()->x(), qRound(i * 0.25 * m_screen->participantScrollView()->width()));
        }
        const int width = m_screen->participantScrollView()->width();
        // The content width is derived from the student count by the arrangement, within 1 px.
        QTRY_VERIFY(qAbs(m_screen->participantScrollContentView()->width()
                         - width * KTVideoArrangement::stripContentWidthFactor(students)) <= 1);
        // Five or more students no longer fit the four quarter-width places, so scrolling becomes
        // available.
        if (students >= 5) {
            QTRY_VERIFY(m_screen->scrollButton()->isEnabled());
            QCOMPARE(m_screen->scrollImageView()->imageName(), QStringLiteral("icon_scroll_normal"));
        } else {
            // A negative result can't be awaited with QTRY, so the test first waits past pending
            // timers; an enabling that came late would still be caught.
            QVERIFY(hvtest::waitPastTimers(100));
            QVERIFY(!m_screen->scrollButton()->isEnabled());
        }
    }

    // With content main and teacher in the column, a click on the column swaps them. The swap must
    // survive a later report with the same two streams plus a student. When the content stream
    // goes, the column hides, its view is flagged bLeave and the teacher stays main.
    void teacherTileClickSwaps()
    {
        m_screen->videoStreamChanged(streams({"c2", "t1"}));
        QTest::mouseClick(m_screen->speakerVideoView(), Qt::LeftButton);
        QCOMPARE(pidOf(m_screen->mainVideoView()), 1);
        QCOMPARE(pidOf(m_screen->speakerVideoView()), 2);
        m_screen->videoStreamChanged(streams({"c2", "t1"}, 1));
        QCOMPARE(pidOf(m_screen->mainVideoView()), 1);
        m_screen->videoStreamChanged(streams({"t1"}, 1));
        QVERIFY(!m_screen->speakerVideoContainerView()->isVisible());
        QVERIFY(m_screen->speakerVideoView()->bLeave);
        QCOMPARE(pidOf(m_screen->mainVideoView()), 1);
    }

    // With six students, one click on the enabled scroll button disables it. The strip then
    // settles on five tiles starting at s11, with offset 0 and the first tile back at x 0.
    void stripSlidesAndPages()
    {
        m_screen->videoStreamChanged(streams({"t1"}, 6));
        QTRY_VERIFY(m_screen->scrollButton()->isEnabled());
        QTest::mouseClick(m_screen->scrollButton(), Qt::LeftButton);
        QVERIFY(!m_screen->scrollButton()->isEnabled());
        QTRY_COMPARE(m_screen->videoViewArray().size(), 5);
        QCOMPARE(pidOf(m_screen->videoViewArray().first()), 11);
        QCOMPARE(m_screen->stripScrollOffset(), 0);
        QTRY_COMPARE(m_screen->videoViewArray().first()->parentWidget()->x(), 0);
    }

    // s11 leaves between two reports: two tiles remain and s12 must slide into the second place at
    // a quarter of the strip's width.
    void departingTileSlidesTheNextOnes()
    {
        m_screen->videoStreamChanged(streams({"t1", "s10", "s11", "s12"}));
        m_screen->videoStreamChanged(streams({"t1", "s10", "s12"}));
        const QList<KTParticipantVideoView *> tiles = m_screen->videoViewArray();
        QCOMPARE(tiles.size(), 2);
        QCOMPARE(pidOf(tiles[1]), 12);
        QTRY_COMPARE(tiles[1]->parentWidget()->x(), qRound(0.25 * m_screen->participantScrollView()->width()));
    }

    // Putting the own player on stage hides the title and adds a stage tile in the left half of
    // the main container. The main video moves to the right half. The stage shows the user's
    // nickname and the lesson name, and the local view shows the ONSHOW status.
    void ownVideoOnStage()
    {
        QWidget *container = m_screen->mainVideoContainerView();
        m_screen->layoutUpPlatform(kOwnPlayerId);
        KTUpPlatformVideoView *stage = m_screen->upPlatformVideoView();
        QVERIFY(stage);
        QVERIFY(m_screen->titleContainerView()->isHidden());
        QCOMPARE(stage->parentWidget(), container);
        QTRY_VERIFY(qAbs(stage->width() - container->width() / 2.0) <= 1);
        QCOMPARE(stage->x(), 0);
        QTRY_COMPARE(m_screen->mainVideoView()->x(), container->width() - m_screen->mainVideoView()->width());
        QCOMPARE(stage->nameTextField()->text(), QStringLiteral("Mei Lin"));
        QCOMPARE(stage->lessonTextField()->text(), QStringLiteral("Algebra 3"));
        QVERIFY(m_screen->localVideoView()->statusView()->isVisibleTo(m_screen->localVideoView()));
        QCOMPARE(m_screen->localVideoView()->statusTextField()->text(), KTLocalizedString(QStringLiteral("ONSHOW")));
        // The camera switched off shows in both tiles: they share the own layout info.
        m_screen->localVideoModel()->layoutInfo()->layoutState = 2;
        m_screen->reloadLocalVideoView();
        m_screen->reloadUpPlatformVideoView();
        QCOMPARE(stage->statusTextField()->text(), KTLocalizedString(QStringLiteral("VIDEO_CLOSED")));
        QVERIFY(!stage->statusAddTextField()->isVisibleTo(stage));
        QVERIFY(m_screen->localVideoView()->statusAddTextField()->isVisibleTo(m_screen->localVideoView()));
        // Restores the state that stream() also uses, so the rest of the test sees a live camera.
        m_screen->localVideoModel()->layoutInfo()->layoutState = 6;

        // Leaving the stage removes the stage tile, shows the title again, gives the main video
        // the whole container and clears the local model's stage flag.
        m_screen->downPlatform(kOwnPlayerId);
        QVERIFY(!m_screen->upPlatformVideoView());
        QVERIFY(!m_screen->titleContainerView()->isHidden());
        QTRY_COMPARE(m_screen->mainVideoView()->geometry(), container->rect());
        QVERIFY(!m_screen->localVideoModel()->isUpPlatform());
    }

    // The frame's rounded corners: all four on the main view, the outer two of each half of
    // the stage band, all four again once the stage is cleared.
    void videoCornersFollowTheStage()
    {
        using Corner = KTRoundedView::Corner;
        // A view passes only if its mask exists and covers its centre. Each corner pixel must also
        // be cut out exactly when that corner is listed in corners.
        const auto rounded = [](const QWidget *view, int corners) {
            const QRegion mask = view->mask();
            const QRect r = view->rect();
            if (mask.isEmpty() || !mask.contains(r.center()))
                return false;
            const QList<QPair<int, QPoint>> points{{Corner::TopLeft, r.topLeft()},
                                                   {Corner::TopRight, r.topRight()},
                                                   {Corner::BottomLeft, r.bottomLeft()},
                                                   {Corner::BottomRight, r.bottomRight()}};
            for (const auto &[corner, point] : points) {
                // Equal values mean failure: a listed corner's pixel still inside the mask, or an
                // unlisted one cut away. For the stage with TopLeft|BottomLeft, r.topLeft() must
                // be outside the mask and r.topRight() inside.
                if (mask.contains(point) == bool(corners & corner))
                    return false;
            }
            return true;
        };
        KTVideoView *main = m_screen->mainVideoView();
        // Waits for a real laid-out size before the mask is read.
        QTRY_VERIFY(main->width() > 100);
        QVERIFY(rounded(main, Corner::AllCorners));

        m_screen->layoutUpPlatform(kOwnPlayerId);
        KTUpPlatformVideoView *stage = m_screen->upPlatformVideoView();
        QVERIFY(stage);
        // The main view has moved to half the container, so its left corners now meet the stage
        // and must be square.
        QTRY_VERIFY(qAbs(main->width() - m_screen->mainVideoContainerView()->width() / 2.0) <= 1);
        QTRY_VERIFY(rounded(stage, Corner::TopLeft | Corner::BottomLeft));
        QVERIFY(rounded(main, Corner::TopRight | Corner::BottomRight));

        m_screen->downPlatform(kOwnPlayerId);
        QTRY_COMPARE(main->geometry(), m_screen->mainVideoContainerView()->rect());
        QVERIFY(rounded(main, Corner::AllCorners));
    }

    // The control bar holds its five buttons exactly: the hand button at its left edge, the
    // speaker button at its right edge, equal spacers between, at any size and in both
    // arrangements.
    void controlBarHoldsItsButtons_data()
    {
        // Four window sizes, each in normal and quiz arrangement, with row names such as "1000x640
        // quiz".
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("quiz");
        for (const QSize size : {QSize(1280, 800), QSize(1152, 702), QSize(1000, 640), QSize(1917, 1061)}) {
            const QByteArray name = QByteArray::number(size.width()) + "x" + QByteArray::number(size.height());
            QTest::newRow(name + " normal") << size << false;
            QTest::newRow(name + " quiz") << size << true;
        }
    }
    void controlBarHoldsItsButtons()
    {
        QFETCH(QSize, window);
        QFETCH(bool, quiz);
        m_window->resize(window);
        m_screen->view()->setGeometry(QRect(QPoint(0, 0), window));
        if (quiz)
            m_screen->layoutQuizArrangement();
        // Placement is applied before any geometry is read, so the check sees this size and
        // arrangement.
        KTPlacement::apply(m_screen->contentView());
        QWidget *bar = m_screen->speakerButton()->parentWidget();
        QVERIFY(bar->height() > 0);
        const QList<QWidget *> buttons{m_screen->handButton(), m_screen->feedbackButton(), m_screen->cameraButton(),
                                       m_screen->microphoneButton(), m_screen->speakerButton()};
        // s is 0.6 of the bar height and every gap must be 1.4·s within 1 px. Example: a 50 px bar
        // gives s = 30 and gaps of 42.
        const double s = 0.6 * bar->height();
        for (QWidget *button : buttons)
            QVERIFY2(bar->rect().contains(button->geometry()), qPrintable(button->objectName()));
        QCOMPARE(buttons.first()->x(), 0);
        QCOMPARE(buttons.last()->geometry().right(), bar->rect().right());
        for (qsizetype i = 1; i < buttons.size(); ++i) {
            // QRect::right() is x + width − 1, so this counts the empty pixels between neighbours:
            // x_i − x_(i−1) − width_(i−1).
            const int gap = buttons[i]->x() - buttons[i - 1]->geometry().right() - 1;
            QVERIFY2(qAbs(gap - 1.4 * s) <= 1, qPrintable(QStringLiteral("gap %1 of %2").arg(gap).arg(1.4 * s)));
        }
        // The bar lies within the main area, clear of the quiz panel's side.
        QVERIFY(bar->parentWidget()->rect().contains(bar->geometry()));
    }

    // The same student reaches the stage either by player id directly or by an account id resolved
    // later through a PLAYS event.
    void otherStudentOnStage_data()
    {
        QTest::addColumn<bool>("byAccount");
        QTest::newRow("by player id") << false;
        QTest::newRow("by account id") << true;
    }
    void otherStudentOnStage()
    {
        QFETCH(bool, byAccount);
        XYLinkUtil &link = XYLinkUtil::sharedInstance();
        if (byAccount) {
            // The list is seeded with account 42. The PLAYS event maps account 42 to player 9011,
            // which the controller must then report as the stage player.
            m_screen->setUpPlatformUserArray({{false, 42}});
            m_screen->signalSocketRecivedData(QJsonObject{
                {"event", "PLAYS"}, {"data", QJsonArray{QJsonObject{{"UserId", 42}, {"PlayId", 9011}}}}});
            QCOMPARE(m_screen->obtainUpPlatformPlayerId(), 9011);
        } else {
            m_screen->layoutUpPlatform(9011);
            QCOMPARE(m_screen->upPlatformUserArray().size(), 1);
        }
        // Until a stream report holds the student's tile nothing shows.
        QVERIFY(!m_screen->upPlatformVideoView());
        // The link singleton is told by hand who is on stage; cleanup clears both values again.
        link.setHasUpPlatformer(true);
        link.setUpPlatformerPlayerId(m_screen->obtainUpPlatformPlayerId());
        // streams({"t1"}, 3) holds s11, i.e. player 9011, at tile index 1, so only now can the
        // stage tile appear.
        m_screen->videoStreamChanged(streams({"t1"}, 3));
        KTUpPlatformVideoView *stage = m_screen->upPlatformVideoView();
        QVERIFY(stage);
        // Stage and strip tile must share one layout info, not copies.
        QCOMPARE(stage->model()->layoutInfo(), m_screen->videoViewArray()[1]->model()->layoutInfo());
        QVERIFY(stage->model()->isMainUpPlatform());
        QVERIFY(m_screen->videoViewArray()[1]->model()->isUpPlatform());
        QVERIFY(m_screen->titleContainerView()->isHidden());

        // The student leaves the meeting: the stage is cleared before the tile goes.
        m_screen->videoStreamChanged(streams({"t1", "s10", "s12"}));
        QVERIFY(!m_screen->upPlatformVideoView());
        QVERIFY(m_screen->upPlatformUserArray().isEmpty());
        QVERIFY(!link.hasUpPlatformer());
        QVERIFY(!m_screen->titleContainerView()->isHidden());
    }

    // One person on stage, whatever told us of them (a call, the room state); and after a
    // reconnection the room state's word on the stage holds: whoever was called on or taken
    // off while the connection was down. Classmates B (account 42, player 9011) and C (43,
    // 9012) are in the meeting; each "streams" is a stream report holding their videos.
    void stageWhateverToldUs_data()
    {
        // Step words: "X up"/"X down" send a PLATFORM event for X's player; "streams" reports t1
        // plus s10 to s12; "plays" resends the account-to-player map; "reconnect" signals a socket
        // reconnection; "room X" restores a room state in reconnection mode; "entry X" restores
        // one in the default mode.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("staged"); // whose video the stage tile shows: "B", "C", "self" or ""
        QTest::addColumn<int>("entries");    // of the on-stage list

        const QStringList bLive{"B up", "streams"};
        QTest::newRow("live, reconnect, down, another classmate")
            << bLive + QStringList{"reconnect", "room B", "plays", "streams", "B down", "streams", "C up", "streams"}
            << "C" << 1;
        QTest::newRow("live, reconnect (members first), down, another classmate")
            << bLive + QStringList{"reconnect", "plays", "room B", "streams", "B down", "streams", "C up", "streams"}
            << "C" << 1;
        QTest::newRow("live, the room state read again on entry, down, another classmate")
            << bLive + QStringList{"entry B", "streams", "B down", "streams", "C up", "streams"} << "C" << 1;
        QTest::newRow("the same classmate stays through a reconnection")
            << bLive + QStringList{"reconnect", "room B", "plays", "streams"} << "B" << 1;
        QTest::newRow("classmate off stage during the outage")
            << bLive + QStringList{"reconnect", "room nobody", "streams"} << "" << 0;
        QTest::newRow("another classmate called during the outage")
            << bLive + QStringList{"reconnect", "room C", "plays", "streams"} << "C" << 1;
        QTest::newRow("student off stage during the outage")
            << QStringList{"self up", "reconnect", "room nobody", "streams"} << "" << 0;
        // Rows that end with "self" on stage expect 0 list entries: the own stage is not counted
        // in the on-stage list.
        QTest::newRow("student called on stage during the outage")
            << QStringList{"streams", "reconnect", "room self", "streams"} << "self" << 0;
        QTest::newRow("student stays on stage through a reconnection")
            << QStringList{"self up", "reconnect", "room self", "streams"} << "self" << 0;
        QTest::newRow("classmate called during the outage instead of the student")
            << QStringList{"self up", "reconnect", "room B", "streams"} << "B" << 1;
    }
    void stageWhateverToldUs()
    {
        QFETCH(QStringList, steps);
        XYLinkUtil &link = XYLinkUtil::sharedInstance();
        // Account 5000 is the one the PLAYS map pairs with kOwnPlayerId, so "room self" refers to
        // this user.
        KTUserModel::sharedInstance().setId(5000);
        // The meeting's roster as the service reports it: device ids hold the player ids.
        QList<KTVideoModelPtr> roster;
        // Participant ids 10 to 12 with device ids "9010@DESK" to "9012@DESK", matching the
        // students that "streams" reports.
        for (const qint64 player : {9010, 9011, 9012}) {
            auto record = std::make_shared<KTVideoModel>();
            record->setParticipantId(player - 9000);
            record->setDeviceId(QStringLiteral("%1@DESK").arg(player));
            roster.append(record);
        }
        link.setVideoModelArray(roster);
        link.setDelegate(m_screen);
        const QJsonObject plays{{"event", "PLAYS"},
                                {"data", QJsonArray{QJsonObject{{"UserId", 42}, {"PlayId", 9011}},
                                                    QJsonObject{{"UserId", 43}, {"PlayId", 9012}},
                                                    QJsonObject{{"UserId", 5000}, {"PlayId", kOwnPlayerId}}}}};
        // "up" steps send instruct 10001 and "down" steps send 10002, each with the classmate's
        // player id.
        const auto platform = [](int instruct, qint64 player) {
            return QJsonObject{{"event", "PLATFORM"},
                               {"data", QJsonObject{{"instruct", instruct}, {"playerid", player}}}};
        };
        // A non-zero account gives status 3 with an on-stage record for that user; "nobody" maps
        // to 0 and gives status 0 with no record.
        const auto room = [](qint64 userId) {
            return userId ? QJsonObject{{"status", 3}, {"onStageRecordDO", QJsonObject{{"userId", userId}}}}
                          : QJsonObject{{"status", 0}};
        };
        const QHash<QString, qint64> accounts{{"B", 42}, {"C", 43}, {"self", 5000}, {"nobody", 0}};
        const QHash<QString, qint64> players{{"B", 9011}, {"C", 9012}, {"self", kOwnPlayerId}};
        // The account-to-player map is sent once before any step, so even rows without a "plays"
        // step can resolve B, C and self.
        m_screen->signalSocketRecivedData(plays);
        // QPointer turns null if the tile is destroyed, so a tile rebuilt during reconnection
        // can't compare equal to the old one.
        QPointer<KTUpPlatformVideoView> stageBeforeReconnection;
        for (const QString &step : std::as_const(steps)) {
            // Second word of the step, e.g. "room B" gives "B"; single-word steps give an empty
            // string.
            const QString who = step.section(QLatin1Char(' '), 1);
            if (step == QLatin1String("streams")) {
                m_screen->videoStreamChanged(streams({"t1"}, 3));
            } else if (step == QLatin1String("plays")) {
                m_screen->signalSocketRecivedData(plays);
            } else if (step == QLatin1String("reconnect")) {
                // Captured before the reconnection signal, which may tear the stage down.
                stageBeforeReconnection = m_screen->upPlatformVideoView();
                m_screen->signalSocketReconnected();
            } else if (step.endsWith(QLatin1String(" up"))) {
                // The first word picks the player, e.g. "C up" sends 9012; an unknown name would
                // send 0.
                m_screen->signalSocketRecivedData(platform(10001, players.value(step.section(QLatin1Char(' '), 0, 0))));
            } else if (step.endsWith(QLatin1String(" down"))) {
                m_screen->signalSocketRecivedData(platform(10002, players.value(step.section(QLatin1Char(' '), 0, 0))));
            } else if (step.startsWith(QLatin1String("room "))) {
                m_screen->restoreRoomState(room(accounts.value(who)), KTMeetingViewController::RoomStateUse::Reconnection);
            } else if (step.startsWith(QLatin1String("entry "))) {
                m_screen->restoreRoomState(room(accounts.value(who)));
            } else {
                // Any word outside the vocabulary fails the row instead of being skipped.
                QFAIL(qPrintable(step));
            }
        }
        QFETCH(QString, staged);
        QTEST(int(m_screen->upPlatformUserArray().size()), "entries");
        KTUpPlatformVideoView *stage = m_screen->upPlatformVideoView();
        if (staged.isEmpty()) {
            QVERIFY(!stage);
            QVERIFY(!m_screen->titleContainerView()->isHidden());
            QVERIFY(!link.hasUpPlatformer());
        } else {
            QVERIFY(stage);
            // Reads 0 when the stage tile has no layout info, which can never match an expected
            // player id.
            const qint64 shown = stage->model()->layoutInfo() ? stage->model()->layoutInfo()->remoteID : 0;
            // "self" is expected to show the own player 7001; classmates show 9011 or 9012.
            QCOMPARE(shown, staged == QLatin1String("self") ? kOwnPlayerId : players.value(staged));
            QCOMPARE(stage->parentWidget(), m_screen->mainVideoContainerView());
            // Nobody was taken down and put back: the stage tile of before stays.
            if (steps.contains(QStringLiteral("room B")) && staged == QLatin1String("B") && steps.startsWith("B up"))
                QCOMPARE(stage, stageBeforeReconnection.data());
        }
        QCOMPARE(m_screen->localVideoModel()->isUpPlatform(), staged == QLatin1String("self"));
        for (KTParticipantVideoView *tile : m_screen->videoViewArray()) {
            const qint64 remote = tile->model()->layoutInfo()->remoteID;
            // A tile is flagged exactly when it shows the staged classmate. For "self" or an empty
            // stage no tile matches, since tile ids run 9010 to 9012.
            QCOMPARE(tile->model()->isUpPlatform(), !staged.isEmpty() && remote == players.value(staged));
        }
    }

    // While 9011 is recorded, a call for 9012 must leave the list unchanged at one entry.
    void callForAnotherWhileOneIsRecordedDoesNothing()
    {
        m_screen->layoutUpPlatform(9011);
        m_screen->layoutUpPlatform(9012);
        QCOMPARE(m_screen->upPlatformUserArray(), (QList<KTUpPlatformEntry>{{true, 9011}}));
    }

    // Content is main, so the teacher sits in the column. During a window resize, every view
    // pauses except the teacher column and the own stage tile. After the resize, the main view and
    // the student tiles render again.
    void resizePausesAllButTeacherAndStage()
    {
        m_screen->videoStreamChanged(streams({"c2", "t1"}, 2));
        m_screen->layoutUpPlatform(kOwnPlayerId);
        m_screen->windowWillStartResize();
        QVERIFY(!m_screen->mainVideoView()->videoView()->isRendering());
        QVERIFY(!m_screen->localVideoView()->videoView()->isRendering());
        for (KTParticipantVideoView *tile : m_screen->videoViewArray())
            QVERIFY(!tile->videoView()->isRendering());
        QVERIFY(m_screen->speakerVideoView()->videoView()->isRendering());
        QVERIFY(m_screen->upPlatformVideoView()->videoView()->isRendering());
        m_screen->windowDidEndResize();
        QVERIFY(m_screen->mainVideoView()->videoView()->isRendering());
        for (KTParticipantVideoView *tile : m_screen->videoViewArray())
            QVERIFY(tile->videoView()->isRendering());
    }

    void cupsReachTheTiles()
    {
        // Account 42 maps to player 9010 (tile s10) and account 5 to the own player.
        m_screen->signalSocketRecivedData(QJsonObject{
            {"event", "PLAYS"},
            {"data", QJsonArray{QJsonObject{{"UserId", 42}, {"PlayId", 9010}}, QJsonObject{{"UserId", 5}, {"PlayId", kOwnPlayerId}}}}});
        // Cup counts arrive by account before any tile exists, so tiles built by the later report
        // must still pick them up.
        m_screen->applyCupRecordList(QJsonArray{QJsonObject{{"userId", 42}, {"cupCount", 3}},
                                                QJsonObject{{"userId", 5}, {"cupCount", 2}}});
        m_screen->videoStreamChanged(streams({"t1"}, 2));
        // s10 is player 9010, account 42, so it shows 3; s11 has no record and shows 0; the local
        // view shows the own account's 2.
        QCOMPARE(m_screen->videoViewArray()[0]->numTextField()->text(), QStringLiteral("3"));
        QCOMPARE(m_screen->videoViewArray()[1]->numTextField()->text(), QStringLiteral("0"));
        QCOMPARE(m_screen->localVideoView()->numTextField()->text(), QStringLiteral("2"));
    }
};

HV_TEST_MAIN(TestMeetingVideo)
#include "tst_meetingvideo.moc"
