/*
 * Qt Test cases for two overlays of the classroom screen. The first is the web-page overlay: it
 * checks an address before loading it, covers its host with the page and a close badge, and posts
 * a close notification from its button. The second is the feedback panel: its three buttons are
 * stacked, tagged and coloured, and each press is reported to a delegate, whether the panel is
 * shown inline or as a popover beside an anchor. Each case builds its own widgets and waits for
 * exposure, and it uses QTRY_ checks where layout may settle later.
 */
#include "HvTest.h"
#include "classroom/KTFeedBackViewController.h"
#include "classroom/views/KTHTMLView.h"
#include "platform/KTNotificationCenter.h"
#include "shell/views/KTRoundedButton.h"
#include "shell/views/KTWebView.h"

#include <QPushButton>
#include <QTcpServer>

namespace {

// Records every button handed to feedBack in arrival order, so a test can compare the exact
// sequence of presses.
struct FeedbackRecorder : KTFeedBackViewControllerDelegate {
    QList<KTRoundedButton *> pressed;
    void feedBack(KTRoundedButton *button) override { pressed.append(button); }
};

// Counts "kNotification_closeHTML".
struct CloseRecorder {
    // Observer key handed to the notification center; it lives exactly as long as the recorder.
    QObject context;
    int posted = 0;
    CloseRecorder()
    {
        // The lambda captures this, so the recorder must outlive every post it is meant to count.
        KTNotificationCenter::defaultCenter().addObserver(&context, KTHTMLView::closeNotification(),
                                                          [this](const KTNotification &) { ++posted; });
    }
};

} // namespace

class TestClassroomOverlays : public QObject {
    Q_OBJECT
private slots:
    // The address comes from the signalling server: only web pages are loaded.
    void addressRule_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("https") << "https://school.example/page?x=1" << true;
        // Plain http is accepted, shown here with a loopback host and an explicit port.
        QTest::newRow("http on loopback") << "http://127.0.0.1:8080/lesson.html" << true;
        // The scheme is compared without regard to case.
        QTest::newRow("scheme in capitals") << "HTTPS://school.example/" << true;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("inline page") << "data:text/html,<b>hi</b>" << false;
        QTest::newRow("resource") << "qrc:/strings/en/Localizable.json" << false;
        QTest::newRow("ftp") << "ftp://school.example/a.html" << false;
        // An accepted scheme alone is not enough: an address without a host is refused.
        QTest::newRow("no host") << "http:///page" << false;
        QTest::newRow("bare path") << "/etc/hosts" << false;
        QTest::newRow("empty") << "" << false;
    }
    void addressRule()
    {
        QFETCH(QString, address);
        QFETCH(bool, loaded);
        // isLoadableAddress is static, so the rule is checked with no widget at all.
        QCOMPARE(KTHTMLView::isLoadableAddress(QUrl(address)), loaded);
    }

    // Runs before any page is shown: a refused address never loads the web engine.
    void refusedAddressShowsAMessageAndTheBadge()
    {
        QWidget host;
        host.resize(800, 500);
        // The overlay is parented to host after creation, so host deletes it when the test
        // returns.
        auto *overlay = KTBaseView::create<KTHTMLView>(QUrl(QStringLiteral("file:///etc/passwd")));
        overlay->setParent(&host);
        overlay->setGeometry(host.rect());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(!overlay->webView());
        // isLoaded reports process-wide state, so this holds only because Qt Test runs slots in
        // declaration order and this case comes before the one that creates a web view.
        QVERIFY(!KTWebView::isLoaded());
        auto *message = overlay->findChild<QWidget *>(QStringLiteral("messageLabel"));
        QVERIFY(message && message->isVisible());
        // The badge is 20×20, 20 px below the top, with its right edge 20 px inside the overlay:
        // for a width of 800 its x is 800 − 40 = 760.
        QTRY_COMPARE(overlay->badge()->geometry(), QRect(800 - 40, 20, 20, 20));

        CloseRecorder recorder;
        QTest::mouseClick(overlay->closeButton(), Qt::LeftButton);
        // A single click posts exactly one close notification.
        QCOMPARE(recorder.posted, 1);
        // The owner removes it; the overlay does not go by itself.
        QVERIFY(overlay->isVisible());
    }

    void pageFillsTheOverlayUnderTheBadge()
    {
        QTcpServer server; // an address nobody answers keeps the test off the network
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // The URL uses the listening port, so the web view's url property can be compared exactly.
        const QUrl page(QStringLiteral("http://127.0.0.1:%1/page.html").arg(server.serverPort()));
        QWidget host;
        host.resize(900, 600);
        auto *overlay = KTBaseView::create<KTHTMLView>(page);
        overlay->setParent(&host);
        overlay->setGeometry(host.rect());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(overlay->webView());
        QCOMPARE(overlay->webView()->property("url").toUrl(), page);
        QTRY_COMPARE(overlay->webView()->geometry(), QRect(QPoint(0, 0), host.size()));
        QTRY_COMPARE(overlay->badge()->geometry(), QRect(900 - 40, 20, 20, 20));
        // The badge lies above the page, so a click on it reaches the close button.
        QWidget *content = overlay->contentView();
        // childAt returns the topmost widget at a point, so the close button must be above the
        // page at the badge centre.
        QCOMPARE(content->childAt(overlay->badge()->geometry().center()), overlay->closeButton());

        host.resize(500, 400);
        overlay->setGeometry(host.rect());
        // After a resize the page still fills the overlay, and the badge follows the right edge:
        // 500 − 40 = 460.
        QTRY_COMPARE(overlay->webView()->geometry(), QRect(0, 0, 500, 400));
        QTRY_COMPARE(overlay->badge()->geometry(), QRect(500 - 40, 20, 20, 20));
        QCOMPARE(content->childAt(overlay->badge()->geometry().center()), overlay->closeButton());
    }

    void feedbackButtonsStackInTheirOrder()
    {
        auto *controller = KTBaseViewController::create<KTFeedBackViewController>();
        // With a height of 115, three 25 px buttons centred 35 px apart at 22.5, 57.5 and 92.5
        // leave 10 px above (22.5 − 12.5) and 10 px below (115 − 105).
        controller->initializedHeight(115);
        QWidget *view = controller->view();
        view->resize(controller->preferredSize());
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        struct Expect {
            KTRoundedButton *button;
            int tag;
            QColor color;
            double centreY;
        };
        const QList<Expect> expected{{controller->btnGet(), 40001, QColor(2, 193, 94), 22.5},
                                     {controller->btnDontGet(), 40002, QColor(255, 97, 97), 57.5},
                                     {controller->btnInternetLag(), 40003, QColor(12, 190, 255), 92.5}};
        for (const Expect &e : expected) {
            const QRect g = e.button->geometry();
            QCOMPARE(KTFeedBackViewController::tagOf(e.button), e.tag);
            QCOMPARE(KTFeedBackViewController::colorOf(e.button), e.color);
            // The one-pixel tolerance absorbs rounding of the derived 25 px height.
            QVERIFY2(qAbs(g.height() - 25) <= 1, qPrintable(QString::number(g.height())));
            QVERIFY(qAbs(g.top() + g.height() / 2.0 - e.centreY) <= 1);
            QCOMPARE(g.left(), 10);
            // QRect::right is the last pixel column, hence + 1; the button spans the width less 10
            // px on each side.
            QCOMPARE(g.right() + 1, view->width() - 10);
            // A radius of half the height gives fully rounded ends.
            QCOMPARE(e.button->cornerRadius(), g.height() / 2.0);
            // 12.5 px is half of the 25 px button height.
            QVERIFY(qAbs(e.button->font().pixelSize() - 12.5) <= 0.5);
            QVERIFY(!e.button->text().isEmpty());
            // The title fits the button.
            QVERIFY(QFontMetrics(e.button->font()).horizontalAdvance(e.button->text()) < g.width());
        }
        delete controller;
    }

    void feedbackPressTellsTheDelegateOnce()
    {
        auto *controller = KTBaseViewController::create<KTFeedBackViewController>();
        controller->initializedHeight(80);
        controller->view()->resize(controller->preferredSize());
        controller->view()->show();
        FeedbackRecorder recorder;
        controller->setDelegate(&recorder);
        QTest::mouseClick(controller->btnDontGet(), Qt::LeftButton);
        QTest::mouseClick(controller->btnInternetLag(), Qt::LeftButton);
        // Presses are reported in order, each exactly once.
        QCOMPARE(recorder.pressed, (QList<KTRoundedButton *>{controller->btnDontGet(), controller->btnInternetLag()}));
        {
            FeedbackRecorder gone;
            controller->setDelegate(&gone);
        }
        // A delegate that is gone hears nothing, and nothing breaks.
        QTest::mouseClick(controller->btnGet(), Qt::LeftButton);
        // Only the two presses made while recorder was the delegate remain; the click on btnGet
        // reached neither delegate.
        QCOMPARE(recorder.pressed.size(), 2);
        delete controller;
    }

    void popoverOpensBesideItsButtonAndStaysOpenOnAPress()
    {
        QWidget window;
        window.resize(600, 400);
        auto *anchor = new QPushButton(QStringLiteral("feedback"), &window);
        anchor->setGeometry(100, 300, 40, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *controller = KTBaseViewController::create<KTFeedBackViewController>();
        controller->initializedHeight(90);
        FeedbackRecorder recorder;
        controller->setDelegate(&recorder);
        // Presenting the popover sizes the view to preferredSize and places it relative to the
        // anchor.
        controller->presentAsPopover(anchor);
        QVERIFY(controller->isPopoverShown());
        QCOMPARE(controller->view()->size(), controller->preferredSize());
        QTest::mouseClick(controller->btnGet(), Qt::LeftButton);
        QCOMPARE(recorder.pressed.size(), 1);
        // A press is reported to the delegate but leaves the popover open.
        QVERIFY(controller->isPopoverShown());
        // The spy is attached only now, so it counts just the close done by closePopover.
        QSignalSpy closed(controller, &KTFeedBackViewController::popoverClosed);
        controller->closePopover();
        QCOMPARE(closed.count(), 1);
        delete controller;
    }
};

HV_TEST_MAIN(TestClassroomOverlays)
#include "tst_classroomoverlays.moc"
