/*
 * Qt Test suite for KTAlertViewController, shown over a real main window whose root screen is a
 * ScreenWithButton. init() builds, registers and shows a fresh window controller sized 1200x750,
 * and cleanup() undoes this. The tests check card and text geometry as fractions of the sheet,
 * button layout per style, font rescaling on resize and for long messages, and custom button
 * titles with Return confirming. They also check that clicks outside the card are swallowed, that
 * a result is delivered once, and that the alert deletes itself, including when no window exists.
 * Delegates report through a Counts struct that the test owns.
 */
#include "HvTest.h"
#include "shell/KTAlertViewController.h"
#include "shell/KTBundle.h"
#include "shell/KTButton.h"
#include "shell/KTCurrentWindow.h"
#include "shell/KTMainViewController.h"
#include "shell/KTMainWindow.h"
#include "shell/KTMainWindowController.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <climits>
#include <cmath>

namespace {

// Kept by the test rather than by the delegate, so its values can still be read after the alert
// and its delegate are destroyed.
struct Counts {
    int confirms = 0;
    int cancels = 0;
};

class CountingDelegate : public KTAlertViewControllerDelegate {
public:
    explicit CountingDelegate(Counts *counts)
        : m_counts(counts)
    {
    }
    void didConfirm() override { ++m_counts->confirms; }
    void didCancel() override { ++m_counts->cancels; }

private:
    // Not owned. The pointed-to Counts lives on the test's stack for the whole test function,
    // which outlasts the delegate.
    Counts *m_counts;
};

// A root screen with a button where the alert's dimmed area will be.
class ScreenWithButton : public KTBaseViewController {
public:
    QPointer<QPushButton> button;

protected:
    // Puts the button at (10, 10) in contentView. Its centre, (50, 25), lies far outside the
    // centred card, inside the area the alert dims.
    void layoutViews() override
    {
        KTBaseViewController::layoutViews();
        button = new QPushButton(QStringLiteral("under"), contentView());
        button->setGeometry(10, 10, 80, 30);
    }
};

// A 1.5 px tolerance absorbs rounding in the layout. For example, 750 * 8 / 27 = 222.2, so a card
// 222 or 223 px high passes.
bool near(double actual, double expected)
{
    return std::abs(actual - expected) <= 1.5;
}

} // namespace

class TestAlert : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<KTMainWindowController> controller;

    // With no counts, no delegate is set, which is the case withoutDelegateItSimplyCloses checks.
    QPointer<KTAlertViewController> showAlert(unsigned style, Counts *counts = nullptr)
    {
        QPointer<KTAlertViewController> alert =
            KTBaseViewController::create<KTAlertViewController>(QStringLiteral("Log out"), QStringLiteral("Are you sure?"), style);
        if (counts)
            alert->setDelegate(std::make_shared<CountingDelegate>(counts));
        alert->show();
        return alert;
    }

private slots:
    void init()
    {
        // Set before the controller is built, so the root screen it makes is a ScreenWithButton;
        // clicksOutsideTheCardReachNothingBeneath depends on this through its static_cast.
        KTMainViewController::setRootFactory([] { return KTBaseViewController::create<ScreenWithButton>(); });
        controller = std::make_unique<KTMainWindowController>();
        KTCurrentWindow::setCurrentWindowController(controller.get());
        controller->showWindow();
        // Geometry checks mean anything only once the window is exposed and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(controller->mainWindow()));
        // Wider first: the height limit follows the width.
        controller->mainWindow()->resize(1200, controller->mainWindow()->height());
        // QTRY_COMPARE waits for the asynchronous relayout to reach the content view before the
        // height is changed.
        QTRY_COMPARE(controller->mainViewController()->contentView()->width(), 1200);
        controller->mainWindow()->resize(1200, 750);
        QTRY_COMPARE(controller->mainViewController()->contentView()->height(), 750);
    }
    void cleanup()
    {
        // The current window is cleared before the controller is destroyed, so no test is left
        // with a pointer to a deleted window.
        KTCurrentWindow::setCurrentWindowController(nullptr);
        controller.reset();
        // An empty factory clears the ScreenWithButton factory set in init().
        KTMainViewController::setRootFactory({});
    }

    void cardAndTextsAreFractionsOfTheSheet()
    {
        auto alert = showAlert(1);
        QWidget *host = controller->mainViewController()->contentView();
        QCOMPARE(alert->view()->parentWidget(), host);
        QCOMPARE(alert->view()->geometry(), host->rect());
        QWidget *card = alert->containerView();
        // At a 750 px sheet: card height ≈ 222.2 and width ≈ 222.2 * 1.7536 ≈ 389.7.
        QVERIFY(near(card->height(), 750 * 8.0 / 27));
        QVERIFY(near(card->width(), card->height() * 1.7536));
        // The card must be centred on the sheet to within 2 px, measured as a Manhattan distance.
        QVERIFY((card->geometry().center() - host->rect().center()).manhattanLength() <= 2);
        QCOMPARE(alert->titleTextField()->text(), QStringLiteral("Log out"));
        QCOMPARE(alert->subTitleTextField()->text(), QStringLiteral("Are you sure?"));
        QVERIFY(near(alert->titleTextField()->y(), 0.12 * card->height()));
        QVERIFY(near(alert->subTitleTextField()->y(), 0.30 * card->height()));
        QVERIFY(near(alert->subTitleTextField()->width(), 0.68 * card->width()));
        QVERIFY(alert->subTitleTextField()->height() <= 0.4 * card->height() + 1);
        // Font sizes follow the card height. For a 222 px card, the title is lround(19.09) = 19 px
        // and the message lround(16.87) = 17 px.
        QCOMPARE(alert->titleTextField()->font().pixelSize(), int(std::lround(card->height() * 0.086)));
        QVERIFY(alert->titleTextField()->font().bold());
        QCOMPARE(alert->subTitleTextField()->font().pixelSize(), int(std::lround(card->height() * 0.076)));
        QCOMPARE(alert->titleTextField()->palette().color(QPalette::WindowText), QColor(98, 62, 24));
    }

    void buttonLayoutByStyle_data()
    {
        // Three styles are tested; only style 1 is expected to have a cancel button, and the
        // others share the single-button checks.
        QTest::addColumn<unsigned>("style");
        QTest::newRow("0") << 0u;
        QTest::newRow("1") << 1u;
        QTest::newRow("2") << 2u;
    }
    void buttonLayoutByStyle()
    {
        QFETCH(unsigned, style);
        auto alert = showAlert(style);
        QWidget *card = alert->containerView();
        KTButton *ok = alert->confirmButton();
        QCOMPARE(ok->parentWidget(), card);
        QVERIFY(near(ok->height(), 0.16 * card->height()));
        QVERIFY(near(ok->y(), 0.70 * card->height()));
        QCOMPARE(ok->text(), KTLocalizedString(QStringLiteral("OK")));
        // The label size follows the button: 0.16 * 222 ≈ 35.5 px high gives about 14 px text.
        QCOMPARE(ok->font().pixelSize(), int(std::lround(ok->height() * 0.4)));
        QVERIFY(ok->font().bold());
        QCOMPARE(ok->palette().color(QPalette::ButtonText), QColor(Qt::white));
        QVERIFY(!ok->image().isNull());
        const auto buttons = card->findChildren<KTButton *>();
        if (style == 1) {
            KTButton *cancel = alert->cancelButton();
            QCOMPARE(buttons.size(), 2);
            QCOMPARE(cancel->text(), KTLocalizedString(QStringLiteral("CANCEL")));
            QVERIFY(!cancel->image().isNull());
            // With a card about 390 px wide, cancel sits at x ≈ 54.6 and OK at x ≈ 202.8. Each is
            // about 3.8 * 35.5 ≈ 135 px wide, so a gap remains between them.
            QVERIFY(near(cancel->width(), 3.8 * cancel->height()));
            QVERIFY(near(ok->width(), 3.8 * ok->height()));
            QVERIFY(near(cancel->x(), 0.14 * card->width()));
            QVERIFY(near(ok->x(), 0.52 * card->width()));
            QVERIFY(near(cancel->y(), ok->y()));
        } else {
            QCOMPARE(buttons.size(), 1);
            // The lone OK button is wider (5.4 × its height) and is centred horizontally in the
            // card.
            QVERIFY(near(ok->width(), 5.4 * ok->height()));
            QVERIFY(std::abs(ok->geometry().center().x() - card->width() / 2) <= 1);
        }
    }

    void fontsFollowAResize()
    {
        auto alert = showAlert(1);
        QWidget *card = alert->containerView();
        const int before = alert->titleTextField()->font().pixelSize();
        // Width is set before height for the same reason as in init(): the height limit follows
        // the width.
        controller->mainWindow()->resize(1600, 750);
        QTRY_COMPARE(controller->mainViewController()->contentView()->width(), 1600);
        controller->mainWindow()->resize(1600, 1000);
        QTRY_COMPARE(controller->mainViewController()->contentView()->height(), 1000);
        // At a 1000 px sheet the card is ≈ 296.3 px high, so the title becomes lround(25.5) = 25
        // or 26 px, larger than the 19 px before.
        QVERIFY(near(card->height(), 1000 * 8.0 / 27));
        QCOMPARE(alert->titleTextField()->font().pixelSize(), int(std::lround(card->height() * 0.086)));
        QVERIFY(alert->titleTextField()->font().pixelSize() > before);
        QCOMPARE(alert->confirmButton()->font().pixelSize(), int(std::lround(alert->confirmButton()->height() * 0.4)));
        QCOMPARE(alert->cancelButton()->font().pixelSize(), int(std::lround(alert->cancelButton()->height() * 0.4)));
    }

    // A message with no room in its box at the usual size is set smaller, whole, never cut off;
    // a short one keeps the usual size, also when the texts change while the alert shows.
    void aLongMessageIsSetSmallerToFitItsBox()
    {
        // Six copies of the sentence make a message far too long to wrap into the box at the usual
        // size.
        QString longText;
        for (int i = 0; i < 6; ++i)
            longText += QStringLiteral("Not every answer you submitted was saved. ");
        QPointer<KTAlertViewController> alert =
            KTBaseViewController::create<KTAlertViewController>(QStringLiteral("Answers"), QStringLiteral("Sent."), 0u);
        alert->show();
        QWidget *card = alert->containerView();
        QLabel *message = alert->subTitleTextField();
        // The expected size is computed from the live card height rather than a constant, so it
        // also holds for other window sizes.
        const int usual = int(std::lround(card->height() * 0.076));
        QTRY_COMPARE(message->font().pixelSize(), usual);
        alert->setTexts(QStringLiteral("Not saved"), longText);
        QCOMPARE(alert->titleTextField()->text(), QStringLiteral("Not saved"));
        QTRY_VERIFY(message->font().pixelSize() < usual);
        // Measures the wrapped height the long text needs at the reduced font and the label's
        // width. The test requires that this fits in the box (0.4 of the card) and that the label
        // is at least that tall, so no line is cut off.
        const QRect needed = QFontMetrics(message->font())
                                 .boundingRect(QRect(0, 0, message->width(), INT_MAX), Qt::TextWordWrap, longText);
        QVERIFY2(needed.height() <= 0.4 * card->height() + 1, qPrintable(QString::number(needed.height())));
        QVERIFY(message->height() >= needed.height());
        // Putting a short text back must return the usual font size, not leave the reduced one in
        // place.
        alert->setTexts(QStringLiteral("Answers"), QStringLiteral("Saved."));
        QTRY_COMPARE(message->font().pixelSize(), usual);
    }

    // A question of its own: its buttons say what they do, and Return presses OK (the default)
    // wherever the keyboard was before.
    void buttonsOfItsOwnAndReturnConfirms()
    {
        Counts counts;
        // The field takes the keyboard first, so the test can show that the alert takes focus away
        // from it.
        auto *field = new QLineEdit(controller->mainViewController()->contentView());
        field->show();
        // setFocus only takes effect in an active window, so the test waits for activation first.
        QVERIFY(QTest::qWaitForWindowActive(controller->mainWindow()));
        field->setFocus();
        QPointer<KTAlertViewController> alert =
            KTBaseViewController::create<KTAlertViewController>(QStringLiteral("Quit?"), QStringLiteral("Sure?"), 1u);
        alert->setButtonTitleKeys(QStringLiteral("QUIT_WAIT"), QStringLiteral("QUIT_NOW"));
        alert->setConfirmsOnReturn(true);
        alert->setDelegate(std::make_shared<CountingDelegate>(&counts));
        alert->show();
        QTRY_COMPARE(alert->confirmButton()->text(), KTLocalizedString(QStringLiteral("QUIT_WAIT")));
        QCOMPARE(alert->cancelButton()->text(), KTLocalizedString(QStringLiteral("QUIT_NOW")));
        // The alert must move focus to its confirm button; the Return key is then sent to whatever
        // has focus.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(alert->confirmButton()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(counts.confirms, 1);
        QCOMPARE(counts.cancels, 0);
        // An empty field shows that the key reached the alert and not the field focused before it.
        QVERIFY(field->text().isEmpty());
        QTRY_VERIFY(alert.isNull());
    }

    void clicksOutsideTheCardReachNothingBeneath()
    {
        // The cast is valid only because init() installed the ScreenWithButton factory.
        auto *root = static_cast<ScreenWithButton *>(controller->mainViewController()->rootViewController());
        QWidget *window = controller->mainWindow();
        const QPoint point = root->button->mapTo(window, root->button->rect().center());
        QCOMPARE(window->childAt(point), root->button.data()); // reachable without the alert

        Counts counts;
        auto alert = showAlert(1, &counts);
        QSignalSpy clicked(root->button.data(), &QPushButton::clicked);
        // With the alert up, the same window point now hits the alert's click shield instead of
        // the button.
        QWidget *hit = window->childAt(point);
        QCOMPARE(hit, alert->clickShield());
        // The window point is mapped into the shield's own coordinates, because mouseClick takes
        // local positions.
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, point));
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(counts.confirms + counts.cancels, 0);
        QVERIFY(alert->view()->isVisible());
    }

    void okConfirmsOnceThenTheAlertGoes()
    {
        Counts counts;
        auto alert = showAlert(1, &counts);
        // A weak_ptr observes the delegate's lifetime without keeping it alive, so expired() can
        // show when the alert lets it go.
        std::weak_ptr<KTAlertViewControllerDelegate> delegate = alert->delegate();
        QPointer<QWidget> view = alert->view();
        QTest::mouseClick(alert->confirmButton(), Qt::LeftButton);
        // Told at once, while the sheet fades out.
        QCOMPARE(counts.confirms, 1);
        // The delegate is told on the first click while the view is still visible and fading.
        QVERIFY(view->isVisible());
        // Clicks during the fade must not deliver a second result of either kind.
        QTest::mouseClick(alert->confirmButton(), Qt::LeftButton);
        QTest::mouseClick(alert->cancelButton(), Qt::LeftButton);
        QCOMPARE(counts.confirms, 1);
        QCOMPARE(counts.cancels, 0);
        QVERIFY(!delegate.expired()); // the alert keeps its delegate
        // QTRY_VERIFY waits for the fade to finish and the alert to delete itself, and with it its
        // view and delegate.
        QTRY_VERIFY(alert.isNull());
        QVERIFY(view.isNull());
        QVERIFY(delegate.expired());
        // A dismissed alert must also be removed from the main view controller's list of presented
        // controllers.
        QVERIFY(controller->mainViewController()->presentedViewControllers().empty());
    }

    void cancelCancels()
    {
        Counts counts;
        auto alert = showAlert(1, &counts);
        QTest::mouseClick(alert->cancelButton(), Qt::LeftButton);
        QCOMPARE(counts.cancels, 1);
        QCOMPARE(counts.confirms, 0);
        QTRY_VERIFY(alert.isNull());
    }

    void withoutDelegateItSimplyCloses()
    {
        auto alert = showAlert(0);
        QTest::mouseClick(alert->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(alert.isNull());
    }

    // Nothing of an alert that found no window stays behind: the texts it was given at
    // construction and any view asked for before show() go with it.
    void withoutWindowNothingIsPresented()
    {
        // With no current window controller, show() finds no window to present in.
        KTCurrentWindow::setCurrentWindowController(nullptr);
        QPointer<KTAlertViewController> alert =
            KTBaseViewController::create<KTAlertViewController>(QStringLiteral("Log out"), QStringLiteral("Sure?"), 1u);
        // Guarded pointers to subviews requested before show(), so the test can check they are
        // deleted with the alert.
        const QList<QPointer<QWidget>> views{alert->titleTextField(), alert->subTitleTextField(),
                                             alert->containerView(), alert->confirmButton(), alert->cancelButton()};
        alert->show();
        QTRY_VERIFY(alert.isNull());
        QVERIFY(controller->mainViewController()->presentedViewControllers().empty());
        for (const QPointer<QWidget> &view : views)
            QVERIFY(view.isNull());
    }
};

// TestAlert is declared with Q_OBJECT in this .cpp, so the moc output is included right after this
// line.
HV_TEST_MAIN(TestAlert)
#include "tst_alert.moc"
