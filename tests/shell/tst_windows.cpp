/*
 * Exercises the two top-level windows through their controllers. The main window's content keeps a
 * minimum size and a height tied to its width. The entrance window is fixed, only hides on close
 * and is dragged by its background. Each controller builds its window and a navigation controller
 * whose root screen comes from a static root factory. The tests install factories that return the
 * small screen classes defined here, and cleanup clears the factories and the global hook list so
 * no test inherits them.
 */
#include "HvTest.h"
#include "platform/KTLiveResizeTracker.h"
#include "shell/KTEntranceViewController.h"
#include "shell/KTEntranceWindow.h"
#include "shell/KTEntranceWindowController.h"
#include "shell/KTMainViewController.h"
#include "shell/KTMainWindow.h"
#include "shell/KTMainWindowController.h"

#include <QPointer>
#include <QScreen>

namespace {

// Points at the live-resize test's local list while that test runs, and is null otherwise.
// HookScreen writes through it on each hook, so it must point at a list whenever a HookScreen
// receives a resize hook.
QStringList *g_hooks = nullptr;

// Records each resize hook as "start:" or "end:" followed by its name, so the order across the
// stack can be compared as one list.
class HookScreen : public KTBaseViewController {
public:
    explicit HookScreen(QString name)
        : m_name(std::move(name))
    {
    }
    void windowWillStartResize() override { g_hooks->append(QStringLiteral("start:") + m_name); }
    void windowDidEndResize() override { g_hooks->append(QStringLiteral("end:") + m_name); }

private:
    QString m_name;
};

// A screen of the main window's stack that plays or captures or does not, and counts its
// teardowns.
class MediaScreen : public KTBaseViewController {
public:
    MediaScreen(QString name, bool live)
        : m_name(std::move(name)), m_live(live)
    {
    }
    QString name() const { return m_name; }
    // Decides whether closing the main window pops this screen.
    bool holdsLiveMedia() const override { return m_live; }
    // Public so the test can read it through a QPointer after the window is closed; 0 means the
    // screen was never torn down.
    int tearDowns = 0;

protected:
    void tearDownScreen() override { ++tearDowns; }

private:
    QString m_name;
    bool m_live;
};

// A root with a fixed 200 by 300 view, smaller than the entrance window, so the entrance must
// place it rather than stretch it.
class FixedLogin : public KTBaseViewController {
protected:
    void layoutViews() override
    {
        KTBaseViewController::layoutViews();
        view()->setFixedSize(200, 300);
    }
};

} // namespace

class TestWindows : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test. Empty factories restore the default roots, and clearing g_hooks keeps
    // no pointer to a finished test's local list.
    void cleanup()
    {
        KTMainViewController::setRootFactory({});
        KTEntranceViewController::setRootFactory({});
        g_hooks = nullptr;
    }

    void mainWindowHasAMinimumSize()
    {
        KTMainWindowController controller;
        KTMainWindow *w = controller.mainWindow();
        controller.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Asks for a size below the minimum; the content must still come out at least the minimum.
        // QTRY waits because the resize settles through events.
        w->resize(100, 100);
        QWidget *content = controller.mainViewController()->view();
        QTRY_VERIFY(content->width() >= KTMainWindow::kMinimumWidth);
        QVERIFY(content->height() >= KTMainWindow::kMinimumHeight);
        QCOMPARE(controller.mainViewController()->contentView()->size(), content->size());
    }

    void mainWindowHeightFollowsItsWidth()
    {
        KTMainWindowController controller;
        KTMainWindow *w = controller.mainWindow();
        controller.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QWidget *content = controller.mainViewController()->view();
        // The width is widened first on its own, so the next step changes only the height.
        w->resize(1600, w->height());
        QTRY_COMPARE(content->width(), 1600);
        w->resize(1600, 1400);
        // A 1600 wide window asked for 1400 high gets no more than 1000, a ratio of 1600 to 1000;
        // the lower bound of 990 leaves some slack.
        QTRY_VERIFY(content->height() <= 1000);
        QVERIFY(content->height() >= 990);
        // Narrowing pulls the height down with the width.
        w->resize(1000, w->height());
        QTRY_COMPARE(content->width(), 1000);
        // 1000 wide by the same ratio gives 1000 / 1.6 = 625.
        QTRY_VERIFY(content->height() <= 625);
    }

    void entranceWindowIsFixedWithCloseButtonOnly()
    {
        KTEntranceWindowController controller;
        KTEntranceWindow *w = controller.entranceWindow();
        // Minimum and maximum are equal, which is what makes the window fixed at 270 by 368.
        QCOMPARE(w->minimumSize(), QSize(270, 368));
        QCOMPARE(w->maximumSize(), QSize(270, 368));
        QVERIFY(w->isFixedSize());
        const Qt::WindowFlags flags = w->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        controller.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The larger size is ignored, and the content view keeps the fixed size too.
        w->resize(500, 500);
        QCoreApplication::processEvents();
        QCOMPARE(w->size(), QSize(270, 368));
        QCOMPARE(controller.entranceViewController()->contentView()->size(), QSize(270, 368));

        // Closing only hides it; it can be shown again.
        QPointer<KTEntranceWindow> guard(w);
        // close reports success yet only hides. The QPointer would turn null if the window were
        // deleted.
        QVERIFY(w->close());
        QVERIFY(!w->isVisible());
        QCoreApplication::processEvents();
        QVERIFY(guard);
        controller.showWindow();
        QVERIFY(w->isVisible());
    }

    void entranceWindowIsDraggedByItsBackground()
    {
        KTEntranceWindowController controller;
        KTEntranceWindow *w = controller.entranceWindow();
        controller.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QPoint before = w->pos();
        QWidget *background = controller.entranceViewController()->rootViewController()->contentView();
        // Pressing at (50, 50) and moving to (80, 90) with the left button held should move the
        // window by the same offset, (30, 40). The move is sent to the window, not to the
        // background.
        QTest::mousePress(background, Qt::LeftButton, {}, QPoint(50, 50));
        QMouseEvent move(QEvent::MouseMove, QPointF(80, 90), background->mapToGlobal(QPointF(80, 90)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        QTest::mouseRelease(background, Qt::LeftButton, {}, QPoint(80, 90));
        QTRY_COMPARE(w->pos(), before + QPoint(30, 40));
    }

    void entranceRootOfFixedSizeIsCentred()
    {
        // The entrance window is 270 by 368 and the root is 200 by 300, so the centred origin is
        // ((270 - 200) / 2, (368 - 300) / 2) = (35, 34).
        KTEntranceViewController::setRootFactory([] { return KTBaseViewController::create<FixedLogin>(); });
        KTEntranceWindowController controller;
        auto *root = controller.entranceViewController()->rootViewController();
        QVERIFY(dynamic_cast<FixedLogin *>(root));
        controller.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(controller.entranceWindow()));
        QCOMPARE(root->view()->geometry(), QRect(35, 34, 200, 300));
    }

    void mainRootComesFromTheFactoryAndFills()
    {
        KTMainViewController::setRootFactory([] { return KTBaseViewController::create<HookScreen>(QStringLiteral("t")); });
        KTMainWindowController controller;
        auto *root = controller.mainViewController()->rootViewController();
        QVERIFY(dynamic_cast<HookScreen *>(root));
        controller.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(controller.mainWindow()));
        // Without a fixed size, the root fills the whole content view.
        QCOMPARE(root->view()->geometry(), controller.mainViewController()->contentView()->rect());
    }

    void liveResizeReachesStackAndEveryScreenInOrder()
    {
        QStringList hooks;
        g_hooks = &hooks;
        KTMainViewController::setRootFactory([] { return KTBaseViewController::create<HookScreen>(QStringLiteral("root")); });
        KTMainWindowController controller;
        // Shortens the quiet time after which the resize counts as ended, so the end hooks arrive
        // within QTRY's wait.
        controller.liveResizeTracker()->setSettleInterval(50);
        controller.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(controller.mainWindow()));
        controller.mainViewController()->pushViewController(KTBaseViewController::create<HookScreen>(QStringLiteral("pushed")));
        // The push animation must finish first. No hooks have been recorded by then, so the four
        // that follow come from the resize alone.
        QTRY_VERIFY(!controller.mainViewController()->isAnimating());
        QVERIFY(hooks.isEmpty());

        controller.mainWindow()->resize(1400, 800);
        QTRY_COMPARE(hooks.size(), 4);
        // Every screen of the stack gets its start hook, bottom up, before any screen gets its end
        // hook.
        QCOMPARE(hooks, QStringList({QStringLiteral("start:root"), QStringLiteral("start:pushed"),
                                     QStringLiteral("end:root"), QStringLiteral("end:pushed")}));
    }

    // The student closes the main window while Back slides a screen out: the screens that play
    // or capture go, whatever is sliding, and the one under them stays as it was for the
    // window's return.
    void closingDuringBackPopsOnlyScreensHoldingLiveMedia_data()
    {
        QTest::addColumn<QString>("stack"); // above the root, bottom up; * holds live media
        QTest::addColumn<QString>("left");  // above the root, once the window is closed
        // The video screen slides out and is also live, so only notes stays.
        QTest::newRow("Back from the live screen") << "notes video*" << "notes";
        // Both live screens go, though only the top one was sliding.
        QTest::newRow("Back from a live screen over another") << "notes recorder* video*" << "notes";
        // Back slides page out and lands on video, which is live, so it goes too.
        QTest::newRow("Back to a live screen") << "notes video* page" << "notes";
    }
    void closingDuringBackPopsOnlyScreensHoldingLiveMedia()
    {
        QFETCH(QString, stack);
        QFETCH(QString, left);
        KTMainViewController::setRootFactory(
            [] { return KTBaseViewController::create<MediaScreen>(QStringLiteral("root"), false); });
        KTMainWindowController controller;
        controller.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(controller.mainWindow()));
        KTBaseNavigationController *nav = controller.mainViewController();
        QList<std::pair<QString, QPointer<MediaScreen>>> screens;
        // A trailing '*' marks a live screen and is cut from its name. Each screen is kept through
        // a QPointer, so a deleted one shows as null.
        for (QString name : stack.split(QLatin1Char(' '))) {
            const bool live = name.endsWith(QLatin1Char('*'));
            if (live)
                name.chop(1);
            screens.append({name, KTBaseViewController::create<MediaScreen>(name, live)});
            nav->pushViewController(screens.last().second);
        }
        // Waits for the push animations to end, so the pop below is the only animation running
        // when the window closes.
        QTRY_VERIFY(!nav->isAnimating());

        nav->popViewController();
        QVERIFY(nav->isAnimating());
        // The close happens while the pop is still sliding.
        QVERIFY(controller.mainWindow()->close());
        QTRY_VERIFY(!nav->isAnimating());
        QStringList names;
        for (KTBaseViewController *screen : nav->viewControllers())
            names << static_cast<MediaScreen *>(screen)->name();
        // The expected stack is the root followed by the screens left above it.
        QCOMPARE(names, (QStringLiteral("root ") + left).split(QLatin1Char(' ')));
        const QStringList stays = left.split(QLatin1Char(' '));
        for (const auto &[name, screen] : std::as_const(screens)) {
            if (stays.contains(name)) {
                QVERIFY2(screen && screen->tearDowns == 0, qPrintable(name));
            } else {
                // A popped screen must be deleted; QTRY allows the deletion to happen later.
                QTRY_VERIFY2(!screen, qPrintable(name));
            }
        }
    }

    void showWindowFadesInCentredEvenWhenVisible()
    {
        KTMainWindowController controller;
        KTMainWindow *w = controller.mainWindow();
        w->resize(1000, 620);
        controller.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // showWindow fades the window in from below full opacity.
        QVERIFY(w->windowOpacity() < 1.0);
        QTRY_COMPARE(w->windowOpacity(), 1.0);
        w->move(3, 3);
        // A second call on a visible window that was moved to (3, 3) fades it again from below
        // half opacity and centres it on its screen's available area.
        controller.showWindow();
        QVERIFY(w->windowOpacity() < 0.5);
        const QPoint centre = w->screen()->availableGeometry().center();
        QTRY_VERIFY((w->frameGeometry().center() - centre).manhattanLength() <= 2);
        QTRY_COMPARE(w->windowOpacity(), 1.0);

        // Hiding takes effect at once, with no fade.
        controller.hideWindow();
        QVERIFY(!w->isVisible());
    }

    void windowsStayLightUnderADarkTheme()
    {
        const QPalette saved = QApplication::palette();
        QPalette dark(QColor(30, 30, 30));
        dark.setColor(QPalette::Window, QColor(20, 20, 20));
        dark.setColor(QPalette::WindowText, QColor(240, 240, 240));
        dark.setColor(QPalette::Base, QColor(25, 25, 25));
        dark.setColor(QPalette::Text, QColor(240, 240, 240));
        // A dark application palette: dark Window and Base roles with light text.
        QApplication::setPalette(dark);
        {
            KTMainWindowController main;
            KTEntranceWindowController entrance;
            for (QWidget *w : {static_cast<QWidget *>(main.mainWindow()), static_cast<QWidget *>(entrance.entranceWindow())}) {
                // Each window keeps a light ground and dark text: lightness above 200 for Window
                // and Base, below 80 for the text roles.
                QVERIFY(w->palette().color(QPalette::Window).lightness() > 200);
                QVERIFY(w->palette().color(QPalette::WindowText).lightness() < 80);
                QVERIFY(w->palette().color(QPalette::Base).lightness() > 200);
                QVERIFY(w->palette().color(QPalette::Text).lightness() < 80);
            }
            // Screens inside inherit it.
            auto *content = main.mainViewController()->rootViewController()->view();
            QVERIFY(content->palette().color(QPalette::WindowText).lightness() < 80);
        }
        QApplication::setPalette(saved);
    }
};

HV_TEST_MAIN(TestWindows)
#include "tst_windows.moc"
