/*
 * Tests KTFade's widget and window fades, KTOverlay's cover and dismiss, and KTLiveResizeTracker's
 * start and end signals. A widget fade runs as an animation child of the widget, found with
 * findChild and watched through QPointer, so the tests can see it deleted when a new fade replaces
 * it or when its widget goes. ResizeWatcher records each resize event the window receives, so the
 * resize loop moves on only once the previous size has been delivered.
 */
#include "HvTest.h"
#include "platform/KTFade.h"
#include "platform/KTLiveResizeTracker.h"
#include "platform/KTOverlay.h"

#include <QAbstractAnimation>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QResizeEvent>

namespace {

// The size of the last resize event a widget received.
class ResizeWatcher : public QObject {
public:
    // Watches the widget through an event filter; nothing is consumed.
    explicit ResizeWatcher(QWidget *widget) { widget->installEventFilter(this); }
    QSize delivered;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            delivered = static_cast<QResizeEvent *>(event)->size();
        // Returning false lets the resize reach the widget as usual.
        return false;
    }
};

} // namespace

class TestFade : public QObject {
    Q_OBJECT
private slots:
    void fadeInEndsOpaqueWithoutEffect()
    {
        QWidget w;
        w.show();
        int done = 0;
        KTFade::fadeIn(&w, 100, [&] { ++done; });
        // While fading in, an opacity effect holds the level, which starts below half.
        QVERIFY(qobject_cast<QGraphicsOpacityEffect *>(w.graphicsEffect()));
        QVERIFY(KTFade::opacity(&w) < 0.5);
        QTRY_COMPARE(done, 1);
        // On completion the effect is removed, leaving the widget fully opaque with no graphics
        // effect.
        QCOMPARE(w.graphicsEffect(), nullptr);
        QCOMPARE(KTFade::opacity(&w), 1.0);
        QVERIFY(!KTFade::isFading(&w));
    }

    void fadeOutStaysTransparent()
    {
        QWidget w;
        w.show();
        bool done = false;
        KTFade::fadeOut(&w, 100, [&] { done = true; });
        QTRY_VERIFY(done);
        // A fade out stays at zero opacity once it completes.
        QCOMPARE(KTFade::opacity(&w), 0.0);
    }

    void replacedFadeNeverCompletes()
    {
        QWidget w;
        w.show();
        int first = 0;
        int second = 0;
        KTFade::fadeOut(&w, 200, [&] { ++first; });
        // The running fade is a child animation of the widget; QPointer notes when it is deleted.
        QPointer<QAbstractAnimation> replaced = w.findChild<QAbstractAnimation *>();
        QVERIFY(replaced);
        KTFade::fadeIn(&w, 50, [&] { ++second; });
        // The replaced fade is gone at once, so its completion can never run.
        QVERIFY(replaced.isNull());
        QTRY_COMPARE(second, 1);
        // first stays zero even after the second fade completes.
        QCOMPARE(first, 0);
    }

    void destroyedWidgetRunsNoCompletion()
    {
        auto *w = new QWidget;
        bool done = false;
        KTFade::fadeOut(w, 50, [&] { done = true; });
        QPointer<QAbstractAnimation> fade = w->findChild<QAbstractAnimation *>();
        QVERIFY(fade);
        // Deleting the widget deletes its child animation with it.
        delete w;
        // The fade went with the widget: nothing is left that could run the completion.
        QVERIFY(fade.isNull());
        QVERIFY(!done);
    }

    void windowOpacityFades()
    {
        QWidget w;
        w.show();
        bool done = false;
        KTFade::fadeWindow(&w, 0.0, 1.0, 100, [&] { done = true; });
        QVERIFY(w.windowOpacity() < 0.5);
        QTRY_VERIFY(done);
        QCOMPARE(w.windowOpacity(), 1.0);
    }

    void overlayCoversAndLeaves()
    {
        QWidget container;
        container.resize(300, 200);
        auto *below = new QWidget(&container);
        below->setGeometry(0, 0, 300, 200);
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));
        QPointer<QWidget> overlay = new QWidget;
        bool shown = false;
        // present reparents the overlay into the container and gives it the container's full
        // rectangle.
        KTOverlay::present(overlay, &container, 100, [&] { shown = true; });
        QCOMPARE(overlay->parentWidget(), &container);
        QCOMPARE(overlay->geometry(), QRect(0, 0, 300, 200));
        // The overlay covers the centre, so it sits above the widget below it.
        QCOMPARE(container.childAt(150, 100), overlay.data());
        QTRY_VERIFY(shown);
        container.resize(400, 250);
        // The overlay follows the container's later resize.
        QTRY_COMPARE(overlay->geometry(), QRect(0, 0, 400, 250));

        bool gone = false;
        KTOverlay::dismiss(overlay, 100, [&] { gone = true; });
        // It stays parented while the fade runs; afterwards it is unparented and hidden but not
        // deleted, so the test deletes it.
        QVERIFY(overlay->parentWidget() == &container); // still fading
        QTRY_VERIFY(gone);
        QVERIFY(overlay);
        QCOMPARE(overlay->parentWidget(), nullptr);
        QVERIFY(!overlay->isVisible());
        delete overlay.data();
    }

    void liveResizeStartsOnceAndEndsWhenSettled()
    {
        QWidget window;
        window.resize(300, 200);
        // With 80 the end can come within QTRY's wait; the other test passes 5000 so that only a
        // release or a hide can end the resize in time.
        KTLiveResizeTracker tracker(&window, 80);
        QSignalSpy started(&tracker, &KTLiveResizeTracker::resizeStarted);
        QSignalSpy ended(&tracker, &KTLiveResizeTracker::resizeEnded);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(started.count(), 0); // the first show is no live resize
        ResizeWatcher resizes(&window);
        for (int i = 1; i <= 5; ++i) {
            window.resize(300 + 10 * i, 200 + 10 * i);
            // One resize after the other, as a drag delivers them.
            QTRY_COMPARE(resizes.delivered, QSize(300 + 10 * i, 200 + 10 * i));
        }
        // Five resizes in a row give one start, not five.
        QTRY_COMPARE(started.count(), 1);
        QVERIFY(tracker.isResizing());
        QCOMPARE(ended.count(), 0);
        // The end follows by itself once resizes stop.
        QTRY_COMPARE(ended.count(), 1);
        QVERIFY(!tracker.isResizing());
        QCOMPARE(started.count(), 1);
    }

    void liveResizeEndsOnMouseReleaseOrHide()
    {
        QWidget window;
        window.resize(300, 200);
        KTLiveResizeTracker tracker(&window, 5000);
        QSignalSpy ended(&tracker, &KTLiveResizeTracker::resizeEnded);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(320, 220);
        QTRY_VERIFY(tracker.isResizing());
        // A mouse release ends the resize at once, well before 5000 ms.
        QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(ended.count(), 1);
        window.resize(340, 240);
        QTRY_VERIFY(tracker.isResizing());
        // Hiding ends the resize at once as well.
        window.hide();
        QCOMPARE(ended.count(), 2);
        window.resize(360, 260); // hidden: no live resize
        QVERIFY(!tracker.isResizing());
    }
};

HV_TEST_MAIN(TestFade)
#include "tst_fade.moc"
