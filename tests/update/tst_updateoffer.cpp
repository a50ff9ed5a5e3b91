/*
 * Qt Test suite for the update offer card: its layout in a standalone window, the launch flow
 * driven through AppDelegate, and the sheet presented over the main window. The suite's shared
 * state is m_quits, which counts terminations through the test terminator that initTestCase
 * installs. init resets m_quits and scripts the SDK so that start-up never reports back. Each test
 * builds its own controllers, drives them with QTest clicks and key presses, and reads the results
 * through accessors. cleanup clears the current window controller so that no test inherits the
 * previous test's window.
 */
#include "HvTest.h"
#include "platform/KTSettings.h"
#include "platform/KTTerminate.h"
#include "shell/AppDelegate.h"
#include "shell/AppMenu.h"
#include "shell/KTBaseWindow.h"
#include "shell/KTBundle.h"
#include "shell/KTButton.h"
#include "shell/KTCurrentWindow.h"
#include "shell/KTMainViewController.h"
#include "shell/KTMainWindowController.h"
#include "update/KTPresentUpdateInfoViewController.h"
#include "update/KTUpdateInfoViewController.h"
#include "update/KTUpdateInfoWindow.h"
#include "update/KTUpdateInfoWindowController.h"
#include "update/KTUpdateWindowController.h"

#include <QCloseEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <XYLinkSDK/XYLinkSDKScript.h>
#include <algorithm>
#include <memory>

namespace {

// Test delegate that counts presentUpdateView calls, either in its own counter or in an int owned
// by the test.
class RecordingDelegate : public QObject, public KTPresentUpdateInfoViewControllerDelegate {
public:
    // `calls` may outlive the delegate: a call after its end would still be counted there.
    explicit RecordingDelegate(int *calls = nullptr) : m_calls(calls ? calls : &m_own) {}
    // Increments whichever counter m_calls points at.
    void presentUpdateView() override { ++*m_calls; }
    int calls() const { return *m_calls; }

private:
    // Used only when the constructor gets no external counter.
    int m_own = 0;
    // Never null, because the constructor falls back to m_own.
    int *m_calls;
};

// Accepts up to 1.5 in summed axis distance, which absorbs half-pixel rounding on both axes. For
// example, (175.5, 31) against (175, 31.25) gives 0.5 + 0.25 = 0.75 and passes.
bool near(const QPointF &a, const QPointF &b)
{
    return (a - b).manhattanLength() <= 1.5;
}

// Uses geometry(), so the centre is in the parent's coordinates. For example, a rect at (130, 197)
// sized 90x30 gives (175, 212).
QPointF centreOf(const QWidget *w)
{
    const QRect g = w->geometry();
    return QPointF(g.x() + g.width() / 2.0, g.y() + g.height() / 2.0);
}

} // namespace

// The update offer: its card by update type, the launch window's buttons through the
// application delegate, and the sheet over the main window.
class TestUpdateOffer : public QObject {
    Q_OBJECT
    int m_quits = 0;

    // Makes the controller current before showing it, so sheets created afterwards can find a
    // host. The caller owns the returned controller and must keep it alive while its sheets are
    // up.
    std::unique_ptr<KTMainWindowController> showMain()
    {
        auto main = std::make_unique<KTMainWindowController>();
        KTCurrentWindow::setCurrentWindowController(main.get());
        main->showWindow();
        return main;
    }

private slots:
    void initTestCase()
    {
        // Quit paths bump m_quits instead of ending the test process, which lets tests assert how
        // many times the client quit.
        KTTerminate::setTerminatorForTesting([this] { ++m_quits; });
        // This registration is paired with cleanupTestCase, which clears AppDelegate's update
        // window factories.
        KTUpdateInfoWindowController::registerAsUpdateWindows();
        // Points REST traffic at the loopback address. The download URLs in these tests use the
        // same host.
        KTSettings::sharedInstance().restBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
    }

    void cleanupTestCase()
    {
        // Restores the defaults so that later suites in the same process are unaffected.
        KTTerminate::setTerminatorForTesting({});
        AppDelegate::setUpdateWindowFactories({}, {});
    }

    void init()
    {
        m_quits = 0;
        // Recording must be on for recordedCalls to count initWithSettings in
        // launchSkipContinuesTheStartupOnce.
        XYLinkSDKScript::reset();
        XYLinkSDKScript::setRecording(true);
        // The start-up stays at the SDK's start: these tests are about the offer.
        XYLinkSDKScript::setStartOutcome(XYLinkSDKScript::Outcome::NeverReport);
    }

    void cleanup() { KTCurrentWindow::setCurrentWindowController(nullptr); }

    // Type 1 is mandatory and 2 is optional; the expectations below treat any other value, such as
    // 0, like 2.
    void card_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("mandatory") << 1;
        QTest::newRow("optional") << 2;
        QTest::newRow("unknown type counts as optional") << 0;
    }

    void card()
    {
        QFETCH(int, type);
        KTUpdateInfoWindowController controller(QStringLiteral("1.1.0"), QStringLiteral("Faster classes"), type,
                                                QUrl(QStringLiteral("http://h.example/a.deb")));
        controller.showWindow();
        KTUpdateInfoWindow *w = controller.updateInfoWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        KTUpdateInfoViewController *vc = controller.updateinfoVC();
        // The card is 350x250. The expected centres below are fractions of that size: the title
        // sits at 175 x 31.25 (half the width, an eighth of the height), and the buttons sit at y
        // 212.5 (85 percent of 250).
        QCOMPARE(w->size(), QSize(350, 250));
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(vc->containerView()->geometry(), QRect(0, 0, 350, 250));

        QCOMPARE(vc->txtTitle()->text(), KTLocalizedString(QStringLiteral("UPDATE")));
        QCOMPARE(vc->txtTitle()->font().pixelSize(), 15);
        QVERIFY(vc->txtTitle()->font().bold());
        QVERIFY(near(centreOf(vc->txtTitle()), QPointF(175, 31.25)));

        QCOMPARE(vc->btnUpdate()->size(), QSize(90, 30));
        // A mandatory card centres its single button at 175. Otherwise the update button moves to
        // 236.25 (67.5 percent of 350), and skip takes 113.75 (32.5 percent).
        QVERIFY(near(centreOf(vc->btnUpdate()), QPointF(type == 1 ? 175 : 236.25, 212.5)));
        QCOMPARE(vc->btnUpdate()->text(), KTLocalizedString(QStringLiteral("UPDATE_NOW")));
        QCOMPARE(vc->btnUpdate()->font().pixelSize(), 12);
        QVERIFY(vc->btnUpdate()->font().bold());
        QCOMPARE(vc->btnUpdate()->palette().color(QPalette::ButtonText), QColor(Qt::white));

        // Derived as type != 1, so an unknown type gets the optional layout with a skip button and
        // no close disc.
        const bool skip = type != 1;
        // btnCancel always exists but is parented into the container only when skipping is
        // allowed. The close disc mirrors this in the content view.
        QCOMPARE(vc->btnCancel()->parentWidget() == vc->containerView(), skip);
        if (skip) {
            QVERIFY(near(centreOf(vc->btnCancel()), QPointF(113.75, 212.5)));
            QCOMPARE(vc->btnCancel()->text(), KTLocalizedString(QStringLiteral("UPDATE_SKIP")));
        }
        QCOMPARE(vc->closeDisc()->parentWidget() == vc->contentView(), !skip);
        if (!skip) {
            QCOMPARE(vc->closeDisc()->geometry(), QRect(15, 15, 15, 15));
            QVERIFY(vc->closeDisc()->isVisible());
            QCOMPARE(vc->closeButton()->text(), QStringLiteral("×"));
        }

        // The notes sit 60 in from either side, between the title and the buttons.
        const QRect notes = vc->notesScrollView()->geometry();
        // The margins are 60 + 230 + 60 = 350.
        QCOMPARE(notes.left(), 60);
        QCOMPARE(notes.width(), 230);
        // QRect::bottom() is inclusive, hence the +1. The notes start 20 below the title and end
        // 40 above the update button's bottom edge.
        QCOMPARE(notes.top(), vc->txtTitle()->geometry().bottom() + 1 + 20);
        QCOMPARE(notes.bottom() + 1, vc->btnUpdate()->geometry().bottom() + 1 - 40);
        // The text format is the localized VERSION label, then ": ", the version, a newline and
        // the notes.
        QCOMPARE(vc->txtDes()->text(), KTLocalizedString(QStringLiteral("VERSION")) + QStringLiteral(": 1.1.0\nFaster classes"));
        QCOMPARE(vc->txtDes()->font().pixelSize(), 14);
    }

    void notesText()
    {
        const QString version = KTLocalizedString(QStringLiteral("VERSION"));
        QCOMPARE(KTUpdateInfoBaseViewController::notesText(QStringLiteral("2.0"), QStringLiteral("a\nb")),
                 version + QStringLiteral(": 2.0\na\nb"));
        // Empty notes give empty text even when a version is given.
        QCOMPARE(KTUpdateInfoBaseViewController::notesText(QStringLiteral("2.0"), QString()), QString());
        // Long notes wrap inside the area and scroll.
        KTUpdateInfoWindowController controller(
            QStringLiteral("2.0"), QStringLiteral("Faster classes and fewer surprises on the timetable. ").repeated(20), 2,
            QUrl());
        controller.showWindow();
        QScrollArea *area = controller.updateinfoVC()->notesScrollView();
        // QTRY is used because the layout settles after show. A vertical range above zero proves
        // the text overflows, and a horizontal maximum of 0 proves it wraps instead of widening.
        QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
        QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
    }

    // Skip is clicked twice and then called directly. Start-up must still run exactly once,
    // counted through the recorded SDK initWithSettings calls.
    void launchSkipContinuesTheStartupOnce()
    {
        AppDelegate delegate;
        delegate.version = QStringLiteral("1.1.0");
        delegate.type = 2;
        // With no url set, this still yields the offer window, made current both on the delegate
        // and globally.
        delegate.fadeToUpdateInfo();
        auto *offer = qobject_cast<KTUpdateInfoWindowController *>(delegate.currentWindowController());
        QVERIFY(offer);
        QCOMPARE(KTCurrentWindow::currentWindowController(), offer);
        QVERIFY(!delegate.bMainWindow);
        KTButton *skip = offer->updateinfoVC()->btnCancel();
        QTest::mouseClick(skip, Qt::LeftButton);
        QTest::mouseClick(skip, Qt::LeftButton);
        offer->updateinfoVC()->skipUpdateVersion();
        QVERIFY(delegate.hasStartedNoUpdateFlow());
        QCOMPARE(XYLinkSDKScript::recordedCalls(QStringLiteral("initWithSettings")).size(), 1);
        // The offer stays until the start-up replaces it, and the update is no longer to be had
        // from it: a download would be closed by the start-up half-way.
        QVERIFY(!offer->updateinfoVC()->btnUpdate()->isEnabled());
        // This click on the disabled button must have no effect.
        QTest::mouseClick(offer->updateinfoVC()->btnUpdate(), Qt::LeftButton);
        // After a skip, a direct request for the download window also leaves the offer in place.
        delegate.fadeToUpdate();
        QCOMPARE(delegate.currentWindowController(), offer);
        QVERIFY(offer->window()->isVisible());
    }

    // The launch's update windows have no close button, and Close Window (Ctrl+W) does not
    // close them either, nor do Minimize (Ctrl+M) and Hide (Ctrl+H) minimise them: a mandatory
    // offer must not vanish while the client runs on without a window. Only the client itself
    // closes them, when it replaces them or quits.
    void launchWindowsStayOpen_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("type");
        QTest::newRow("mandatory offer") << "offer" << 1;
        QTest::newRow("optional offer") << "offer" << 2;
        // Only the mandatory type is exercised for the download window.
        QTest::newRow("download of a mandatory update") << "download" << 1;
    }

    void launchWindowsStayOpen()
    {
        QFETCH(QString, window);
        QFETCH(int, type);
        AppMenu menu;
        AppDelegate delegate;
        delegate.version = QStringLiteral("1.1.0");
        delegate.type = type;
        delegate.url = QUrl(QStringLiteral("http://127.0.0.1:9/packages/x.deb"));
        delegate.fadeToUpdateInfo();
        // Moves from the offer to the download window before the checks run.
        if (window == QLatin1String("download"))
            delegate.fadeToUpdate();
        KTBaseWindowController *controller = delegate.currentWindowController();
        QVERIFY(window == QLatin1String("download") ? bool(qobject_cast<KTUpdateWindowController *>(controller))
                                                    : bool(qobject_cast<KTUpdateInfoWindowController *>(controller)));
        KTBaseWindow *w = controller->window();
        // The window must be active for the key clicks below to reach its shortcuts.
        QVERIFY(QTest::qWaitForWindowActive(w));

        // Both the shortcut and the menu item are tried, because either path alone could close the
        // window.
        QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
        menu.closeWindowAction->trigger();
        // Nor minimised from the menus, by shortcut or by the item.
        QTest::keyClick(w, Qt::Key_M, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_H, Qt::ControlModifier);
        menu.minimizeAction->trigger();
        menu.hideAction->trigger();
        QCoreApplication::processEvents();
        // Neither Ctrl+M nor Ctrl+H nor the menu actions may minimise the window.
        QVERIFY(!w->isMinimized());
        // The window manager's close.
        QCloseEvent byWindowManager;
        // Sent to the QWindow, as a window manager's close would be. The test requires the window
        // to ignore it.
        QGuiApplication::sendEvent(w->windowHandle(), &byWindowManager);
        QVERIFY(!byWindowManager.isAccepted());
        QCoreApplication::processEvents();
        QVERIFY(w->isVisible());
        QCOMPARE(delegate.currentWindowController(), controller);
        // A refused close must not count as a quit either.
        QCOMPARE(m_quits, 0);

        // Quitting closes every window the way QWindow::close() does: that still goes through.
        QVERIFY(w->windowHandle()->close());
        QVERIFY(!w->isVisible());
    }

    // On a mandatory offer, Update swaps the offer for the download window, carrying over the
    // delegate's url and the type.
    void launchUpdateOpensTheDownloadWindow()
    {
        AppDelegate delegate;
        delegate.version = QStringLiteral("1.1.0");
        delegate.type = 1;
        delegate.url = QUrl(QStringLiteral("http://127.0.0.1:9/packages/x.deb"));
        delegate.fadeToUpdateInfo();
        QPointer<KTUpdateInfoWindowController> offer =
            qobject_cast<KTUpdateInfoWindowController *>(delegate.currentWindowController());
        QVERIFY(offer);
        QCOMPARE(offer->type(), 1);
        QTest::mouseClick(offer->updateinfoVC()->btnUpdate(), Qt::LeftButton);
        auto *download = qobject_cast<KTUpdateWindowController *>(delegate.currentWindowController());
        QVERIFY(download);
        QCOMPARE(download->url(), delegate.url);
        QCOMPARE(download->type(), 1);
        QCOMPARE(KTCurrentWindow::currentWindowController(), download);
        QVERIFY(download->window()->isVisible());
        // The offer may be destroyed after the click returns, hence QTRY on the QPointer.
        QTRY_VERIFY(offer.isNull());
        // The no-update start-up must not begin while a download is under way.
        QVERIFY(!delegate.hasStartedNoUpdateFlow());
        QCOMPARE(m_quits, 0);
    }

    void closeDiscQuits_data()
    {
        QTest::addColumn<bool>("sheet");
        QTest::newRow("window") << false;
        QTest::newRow("sheet") << true;
    }

    // The close disc quits exactly once, whether the card is a standalone window or a sheet. The
    // sheet variant needs a current main window as its host.
    void closeDiscQuits()
    {
        QFETCH(bool, sheet);
        std::unique_ptr<KTMainWindowController> main;
        std::unique_ptr<KTUpdateInfoWindowController> window;
        KTUpdateInfoBaseViewController *vc = nullptr;
        if (sheet) {
            main = showMain();
            auto *present = KTBaseViewController::create<KTPresentUpdateInfoViewController>(
                QStringLiteral("3.0"), QStringLiteral("Must have"), 1, QUrl());
            present->show();
            vc = present;
        } else {
            window = std::make_unique<KTUpdateInfoWindowController>(QStringLiteral("3.0"), QString(), 1, QUrl());
            window->showWindow();
            vc = window->updateinfoVC();
        }
        // The click is only meaningful once the disc is shown, so the test waits for that first.
        QTRY_VERIFY(vc->closeButton()->isVisible());
        QTest::mouseClick(vc->closeButton(), Qt::LeftButton);
        QCOMPARE(m_quits, 1);
    }

    void sheetLooksAndBackdrop()
    {
        auto main = showMain();
        QWidget *host = main->mainViewController()->contentView();
        QPointer<KTPresentUpdateInfoViewController> sheet = KTBaseViewController::create<KTPresentUpdateInfoViewController>(
            QStringLiteral("1.1.0"), QStringLiteral("notes"), 2, QUrl(QStringLiteral("http://h.example/a.deb")));
        RecordingDelegate delegate;
        sheet->setDelegate(&delegate);
        sheet->show();
        QCOMPARE(sheet->view()->parentWidget(), host);
        // The sheet's view covers the whole host content view.
        QCOMPARE(sheet->view()->geometry(), host->rect());
        // The backdrop is black at alpha 102 of 255, which is 40 percent.
        QCOMPARE(sheet->contentView()->palette().color(QPalette::Window), QColor(0, 0, 0, 102));
        QCOMPARE(sheet->containerView()->size(), QSize(350, 250));
        // The card is centred in the backdrop.
        QCOMPARE(sheet->containerView()->geometry().center(), sheet->contentView()->rect().center());
        QCOMPARE(sheet->presentingViewController(), main->mainViewController());

        // A click beside the card does nothing: no dismissal is asked for.
        QTest::mouseClick(sheet->contentView(), Qt::LeftButton, {}, QPoint(5, 5));
        const auto &shown = main->mainViewController()->presentedViewControllers();
        // The sheet must still be listed among the presenting controller's presented view
        // controllers.
        QVERIFY(std::find(shown.cbegin(), shown.cend(), sheet.data()) != shown.cend());
        QVERIFY(sheet->view()->isVisible());
        QCOMPARE(delegate.calls(), 0);
    }

    // Unlike the launch skip, skip on a sheet only removes the sheet. It neither notifies the
    // delegate nor quits.
    void sheetSkipOnlyDismisses()
    {
        auto main = showMain();
        QPointer<KTPresentUpdateInfoViewController> sheet = KTBaseViewController::create<KTPresentUpdateInfoViewController>(
            QStringLiteral("1.1.0"), QString(), 2, QUrl());
        RecordingDelegate delegate;
        sheet->setDelegate(&delegate);
        sheet->show();
        QTRY_VERIFY(sheet->btnCancel()->isVisible());
        QTest::mouseClick(sheet->btnCancel(), Qt::LeftButton);
        QTRY_VERIFY(sheet.isNull());
        QCOMPARE(delegate.calls(), 0);
        QCOMPARE(m_quits, 0);
    }

    void sheetUpdateTellsTheDelegate_data()
    {
        QTest::addColumn<QString>("delegateKind");
        QTest::addColumn<int>("calls");
        QTest::newRow("delegate") << "set" << 1;
        QTest::newRow("no delegate") << "none" << 0;
        QTest::newRow("delegate gone") << "gone" << 0;
    }

    void sheetUpdateTellsTheDelegate()
    {
        QFETCH(QString, delegateKind);
        QFETCH(int, calls);
        auto main = showMain();
        QPointer<KTPresentUpdateInfoViewController> sheet = KTBaseViewController::create<KTPresentUpdateInfoViewController>(
            QStringLiteral("1.1.0"), QString(), 1, QUrl());
        int seen = 0;
        // seen lives outside the delegate, so in the "gone" row any call after the reset would
        // still show up.
        auto delegate = std::make_unique<RecordingDelegate>(&seen);
        if (delegateKind != QLatin1String("none"))
            sheet->setDelegate(delegate.get());
        sheet->show();
        QTRY_VERIFY(sheet->btnUpdate()->isVisible());
        // The personal centre that asked may be gone while the sheet is up.
        if (delegateKind == QLatin1String("gone"))
            delegate.reset();
        QTest::mouseClick(sheet->btnUpdate(), Qt::LeftButton);
        // The second click must not notify again. With a delegate set, the count stays at 1.
        QTest::mouseClick(sheet->btnUpdate(), Qt::LeftButton);
        QCOMPARE(seen, calls);
        QTRY_VERIFY(sheet.isNull());
        // The count is checked again after the sheet is destroyed, to catch notifications sent
        // while it is torn down.
        QCOMPARE(seen, calls);
        QCOMPARE(m_quits, 0);
    }

    // No main window is current here, since cleanup cleared it. A sheet without a host must remove
    // itself.
    void sheetWithoutWindowGoesAway()
    {
        QPointer<KTPresentUpdateInfoViewController> sheet = KTBaseViewController::create<KTPresentUpdateInfoViewController>(
            QString(), QString(), 2, QUrl());
        sheet->show();
        QTRY_VERIFY(sheet.isNull());
    }
};

// TestUpdateOffer is declared in this .cpp with Q_OBJECT, so its moc output is included below.
HV_TEST_MAIN(TestUpdateOffer)
#include "tst_updateoffer.moc"
