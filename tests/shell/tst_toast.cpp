/*
 * Checks the toast shown over the current window's main view: with no current window controller
 * nothing is created, otherwise KTToast::show adds a child named KTToast to the main view
 * controller's view. The tests measure the box against the label inside it (16 by 8 insets, a
 * 12-pixel font, wrapping at kMaxTextWidth), its centring in the host, and its life: no graphics
 * effect during the hold, an effect once the fade starts, then deletion. Each test sets the
 * current window controller and clears it again at the end, so later tests start with none.
 */
#include "HvTest.h"
#include "shell/KTCurrentWindow.h"
#include "shell/KTMainViewController.h"
#include "shell/KTMainWindow.h"
#include "shell/KTMainWindowController.h"
#include "shell/KTToast.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>

class TestToast : public QObject {
    Q_OBJECT
private:
    // Finds toasts by object name among all descendants of host, not only its direct children.
    QList<QWidget *> toasts(QWidget *host) const
    {
        return host->findChildren<QWidget *>(QStringLiteral("KTToast"));
    }

private slots:
    void withoutWindowNothingShows()
    {
        // With no current window the toast has nowhere to go; scanning every widget in the
        // application proves none was made anywhere.
        KTCurrentWindow::setCurrentWindowController(nullptr);
        KTToast::show(QStringLiteral("nobody sees this"));
        for (QWidget *w : QApplication::allWidgets())
            QVERIFY(w->objectName() != QStringLiteral("KTToast"));
    }

    void shortTextIsCentredAndGoesAway()
    {
        KTMainWindowController controller;
        KTCurrentWindow::setCurrentWindowController(&controller);
        controller.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(controller.mainWindow()));
        QWidget *host = controller.mainViewController()->view();

        QElapsedTimer shown;
        shown.start();
        KTToast::show(QStringLiteral("Saved"));
        QCOMPARE(toasts(host).size(), 1);
        QPointer<QWidget> box = toasts(host).first();
        auto *label = box->findChild<QLabel *>();
        QCOMPARE(label->text(), QStringLiteral("Saved"));
        QCOMPARE(label->font().pixelSize(), 12);
        QVERIFY(label->width() < KTToast::kMaxTextWidth);
        QCOMPARE(label->geometry().left(), 16);
        QCOMPARE(label->geometry().top(), 8);
        // The box is the label plus 16 on each side and 8 above and below, e.g. a 40 by 15 label
        // gives a 72 by 31 box.
        QCOMPARE(box->width(), label->width() + 32);
        QCOMPARE(box->height(), label->height() + 16);
        // Allows 2 pixels for rounding when odd sizes are halved.
        QVERIFY((box->geometry().center() - host->rect().center()).manhattanLength() <= 2);
        QVERIFY(box->isVisible());

        // Fully there until the fade begins after the hold, gone once it has ended (2.8 s in all).
        QCOMPARE(box->graphicsEffect(), nullptr);
        QTRY_VERIFY(box && box->graphicsEffect());
        // The fade must not begin before kHoldMs has passed since show.
        QVERIFY2(shown.elapsed() >= KTToast::kHoldMs, qPrintable(QString::number(shown.elapsed())));
        // A bound well over the 2.8 s total, so a slow run still passes.
        QTRY_VERIFY_WITH_TIMEOUT(box.isNull(), 3500);
        KTCurrentWindow::setCurrentWindowController(nullptr);
    }

    // Toasts carry the servers' messages: shown as they stand, sized as plain text.
    void serverMessageShownAsItStands()
    {
        KTMainWindowController controller;
        KTCurrentWindow::setCurrentWindowController(&controller);
        controller.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(controller.mainWindow()));
        // Markup and a bare '<' must be shown literally: the label is plain text, and its height
        // is that of the raw string word-wrapped at kMaxTextWidth.
        const QString message = QStringLiteral("<h1>忙</h1> a<b");
        KTToast::show(message);
        const auto boxes = toasts(controller.mainViewController()->view());
        QCOMPARE(boxes.size(), 1);
        auto *label = boxes.first()->findChild<QLabel *>();
        QCOMPARE(label->text(), message);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->height(),
                 label->fontMetrics().boundingRect(QRect(0, 0, KTToast::kMaxTextWidth, 1000), Qt::TextWordWrap, message).height());
        KTCurrentWindow::setCurrentWindowController(nullptr);
    }

    void longTextWrapsAt240AndStaysCentred()
    {
        KTMainWindowController controller;
        KTCurrentWindow::setCurrentWindowController(&controller);
        controller.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(controller.mainWindow()));
        QWidget *host = controller.mainViewController()->view();

        KTToast::show(QStringLiteral("A rather long message that certainly does not fit on one line of two hundred and forty pixels"));
        // Two toasts may be on screen at once; this empty one is checked below.
        KTToast::show(QString());
        const auto boxes = toasts(host);
        QCOMPARE(boxes.size(), 2);
        auto *label = boxes.first()->findChild<QLabel *>();
        // Long text is held to exactly kMaxTextWidth and wraps onto at least two lines.
        QCOMPARE(label->width(), KTToast::kMaxTextWidth);
        QVERIFY(label->height() >= 2 * label->fontMetrics().height());
        QVERIFY((boxes.first()->geometry().center() - host->rect().center()).manhattanLength() <= 2);
        // An empty text still shows the insets.
        QCOMPARE(boxes.last()->size(), QSize(32 + 1, 16));
        // Widening the host must re-centre the toast, possibly only after events are processed,
        // hence the wait.
        host->resize(host->width() + 100, host->height());
        QTRY_VERIFY((boxes.first()->geometry().center() - host->rect().center()).manhattanLength() <= 2);
        KTCurrentWindow::setCurrentWindowController(nullptr);
    }
};

HV_TEST_MAIN(TestToast)
#include "tst_toast.moc"
