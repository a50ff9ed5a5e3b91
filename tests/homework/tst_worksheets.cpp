/*
 * Tests the sheets that appear over a running main window: the star row and result sheet for a
 * checked homework, the homework-done card and the upload indicator. Before each test, init
 * installs a root factory that builds a ScreenWithButton, registers the window as current, shows
 * it and waits for the host to reach 1200x600; cleanup undoes these steps in reverse. Each test
 * creates a sheet, calls show(), then checks its parent, sizes and layout. It also checks whether
 * a click on the root screen's button gets through while the sheet is up and after it closes. A
 * QPointer to each sheet shows whether the sheet was deleted.
 */
#include "HvTest.h"

#include "homework/KTWorkDoneViewController.h"
#include "homework/KTWorkIndicatorViewController.h"
#include "homework/KTWorkRankStarView.h"
#include "homework/KTWorkRankViewController.h"
#include "shell/KTButton.h"
#include "shell/KTCurrentWindow.h"
#include "shell/KTMainViewController.h"
#include "shell/KTMainWindow.h"
#include "shell/KTMainWindowController.h"
#include "shell/KTUserModel.h"
#include "shell/views/KTFitImageView.h"
#include "shell/views/KTRoundImageView.h"
#include "shell/views/KTRoundedButton.h"

#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

// A root screen with a button where the sheets' backdrop will be.
class ScreenWithButton : public KTBaseViewController {
public:
    // A QPointer clears itself if the widget is destroyed, so a stale button is detectable.
    QPointer<QPushButton> button;

protected:
    void layoutViews() override
    {
        KTBaseViewController::layoutViews();
        // Made in layoutViews and parented to the content view, so it lies beneath anything a
        // sheet puts over the host.
        button = new QPushButton(QStringLiteral("under"), contentView());
        button->setGeometry(10, 10, 80, 30);
    }
};

// Builds a homework with id 1 and finishStatus 2; an empty work object leaves userWork out
// entirely, which is the case the "no work record" row exercises.
std::shared_ptr<KTHomeworkModel> checkedHomework(const QJsonObject &work)
{
    QJsonObject record{{QStringLiteral("id"), 1}, {QStringLiteral("finishStatus"), 2}};
    if (!work.isEmpty())
        record.insert(QStringLiteral("userWork"), work);
    return KTJsonModel::sharedFromJson<KTHomeworkModel>(record);
}

// findChildren gives no on-screen order, so the stars are sorted by x before their image names are
// read.
QStringList starNames(QWidget *row)
{
    QStringList names;
    auto stars = row->findChildren<KTFitImageView *>();
    std::sort(stars.begin(), stars.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    for (KTFitImageView *star : stars)
        names << star->imageName();
    return names;
}

} // namespace

// The upload indicator, the homework-done card and the result sheet over the main window.
class TestWorkSheets : public QObject {
    Q_OBJECT

    std::unique_ptr<KTMainWindowController> controller;

    // The cast holds only because init's root factory creates a ScreenWithButton.
    ScreenWithButton *root() const
    {
        return static_cast<ScreenWithButton *>(controller->mainViewController()->rootViewController());
    }
    // The widget sheets are expected to parent their view to.
    QWidget *host() const { return controller->mainViewController()->contentView(); }

    // A click on the root screen's button, through whatever lies over it.
    bool buttonUnderneathHears()
    {
        QWidget *window = controller->mainWindow();
        // Maps the button's centre into window coordinates so childAt finds whatever widget is
        // topmost there; a backdrop over the button is hit instead, and the spy then stays at
        // zero.
        const QPoint point = root()->button->mapTo(window, root()->button->rect().center());
        QSignalSpy clicked(root()->button.data(), &QPushButton::clicked);
        QWidget *hit = window->childAt(point);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, point));
        return clicked.count() == 1;
    }

private slots:
    void init()
    {
        KTMainViewController::setRootFactory([] { return KTBaseViewController::create<ScreenWithButton>(); });
        controller = std::make_unique<KTMainWindowController>();
        KTCurrentWindow::setCurrentWindowController(controller.get());
        controller->showWindow();
        // The host's size follows the resize through layout, hence the QTRY wait rather than a
        // plain compare.
        QVERIFY(QTest::qWaitForWindowExposed(controller->mainWindow()));
        controller->mainWindow()->resize(1200, 600);
        QTRY_COMPARE(host()->size(), QSize(1200, 600));
    }
    void cleanup()
    {
        KTCurrentWindow::setCurrentWindowController(nullptr);
        controller.reset();
        // Clears the factory so no later test inherits this root screen.
        KTMainViewController::setRootFactory({});
    }

    void starRow_data()
    {
        QTest::addColumn<double>("rank");
        QTest::addColumn<int>("yellow");
        QTest::addColumn<QString>("text");
        // The expectations: 3.2 lights 3 stars and 3.5 lights 4; ranks above 5 light all five and
        // negative ones none; the text always has one decimal.
        QTest::newRow("3.2") << 3.2 << 3 << "3.2";
        QTest::newRow("3.5") << 3.5 << 4 << "3.5";
        QTest::newRow("0") << 0.0 << 0 << "0.0";
        QTest::newRow("5") << 5.0 << 5 << "5.0";
        QTest::newRow("7 draws five") << 7.0 << 5 << "7.0";
        QTest::newRow("-1 draws none yellow") << -1.0 << 0 << "-1.0";
    }
    void starRow()
    {
        QFETCH(double, rank);
        QFETCH(int, yellow);
        QFETCH(QString, text);
        QWidget parent;
        auto *row = KTBaseView::create<KTWorkRankStarView>(rank);
        row->setParent(&parent);
        // Gives the row its hinted size so the geometry checks below see the layout at that size.
        row->setGeometry(QRect(QPoint(0, 0), row->sizeHint()));
        parent.show();
        const QStringList names = starNames(row);
        QCOMPARE(names.size(), 5);
        QCOMPARE(names.count(QStringLiteral("Work_YellowStar")), yellow);
        // The yellow stars are the leftmost ones: the first `yellow` names are all yellow.
        QCOMPARE(names.mid(0, yellow).count(QStringLiteral("Work_YellowStar")), yellow);
        QCOMPARE(row->txtRank()->text(), text);
        // Stars 18 wide, 12 from the left edge, 9 apart; the value 12 after the last.
        auto stars = row->findChildren<KTFitImageView *>();
        std::sort(stars.begin(), stars.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
        QCOMPARE(stars.first()->geometry(), QRect(12, 0, 18, 18));
        // Each step is 18 wide plus a 9 gap, so the fifth star starts at 12 + 4 × 27 = 120.
        QCOMPARE(stars.last()->x(), 12 + 4 * 27);
        // 12 + 90 for the stars + 36 for the gaps + 12 = 150.
        QCOMPARE(row->txtRank()->x(), 12 + 5 * 18 + 4 * 9 + 12);
    }

    void resultSheetShowsTheWorkRecord_data()
    {
        QTest::addColumn<QJsonObject>("work");
        QTest::addColumn<QStringList>("texts"); // right, wrong, score, teacher, comment
        QTest::addColumn<int>("yellow");
        // Score 3.5 gives 4 yellow stars, and subjectAvgScore 87.9 is expected as "87", cut rather
        // than rounded.
        QTest::newRow("checked") << QJsonObject{{"score", 3.5},
                                                {"correctCount", 3},
                                                {"wrongCount", 1},
                                                {"subjectAvgScore", 87.9},
                                                {"teacherName", QStringLiteral("王老师")},
                                                {"comment", QStringLiteral("很好")}}
                                 << QStringList{"3", "1", "87", QStringLiteral("王老师"), QStringLiteral("很好")} << 4;
        // With no userWork, the counts read "0", the names are empty and no star is yellow.
        QTest::newRow("no work record") << QJsonObject() << QStringList{"0", "0", "0", "", ""} << 0;
    }
    void resultSheetShowsTheWorkRecord()
    {
        QFETCH(QJsonObject, work);
        QFETCH(QStringList, texts);
        QFETCH(int, yellow);
        // The user model is a shared instance, so this nickname stays set for any later test.
        KTUserModel::sharedInstance().setNickname(QStringLiteral("林小海"));
        QPointer<KTWorkRankViewController> sheet = KTBaseViewController::create<KTWorkRankViewController>(checkedHomework(work));
        sheet->show();
        QCOMPARE(sheet->view()->parentWidget(), host());
        QCOMPARE(sheet->txtCorrectCount()->text(), texts.at(0));
        QCOMPARE(sheet->txtWrongCount()->text(), texts.at(1));
        QCOMPARE(sheet->txtComprehensiveCount()->text(), texts.at(2));
        QCOMPARE(sheet->txtTeacherName()->text(), texts.at(3));
        QCOMPARE(sheet->txtRemark()->text(), texts.at(4));
        QCOMPARE(sheet->txtUserName()->text(), QStringLiteral("林小海"));
        QCOMPARE(starNames(sheet->starView()).count(QStringLiteral("Work_YellowStar")), yellow);
        // The card is centred at its own size, the avatar's centre on the card's top edge.
        QTRY_COMPARE(sheet->insideView()->size(), QSize(330, 426));
        const QRect card(sheet->insideView()->mapTo(host(), QPoint(0, 0)), sheet->insideView()->size());
        // One pixel of slack allows for integer halving of the widths.
        QVERIFY(std::abs(card.center().x() - host()->width() / 2) <= 1);
        // QRect::center rounds toward the top on even heights, so adding 1 gives the avatar's true
        // centre for an even height.
        QCOMPARE(sheet->userImageView()->mapTo(host(), sheet->userImageView()->rect().center()).y() + 1, card.top());

        // While the sheet is up, its backdrop takes the click.
        QVERIFY(!buttonUnderneathHears());
        QVERIFY(sheet->view()->isVisible());
        // The read button closes the sheet, and the QPointer going null shows the controller was
        // deleted.
        QTest::mouseClick(sheet->btnRead(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        QVERIFY(buttonUnderneathHears());
    }

    void doneSheetClosesOnlyWithOk()
    {
        QPointer<KTWorkDoneViewController> sheet = KTBaseViewController::create<KTWorkDoneViewController>();
        sheet->show();
        QPointer<QWidget> view = sheet->view();
        // The backdrop covers the whole host.
        QCOMPARE(view->geometry(), host()->rect());
        QTRY_COMPARE(sheet->containerView()->size(), QSize(408, 207));
        QCOMPARE(sheet->insideView()->size(), QSize(390, 190));
        QCOMPARE(sheet->btnConfirm()->size(), QSize(114, 36));
        QVERIFY(!buttonUnderneathHears());
        QVERIFY(view->isVisible());

        // Resizing keeps the backdrop over everything and the card centred.
        controller->mainWindow()->resize(1400, 700);
        QTRY_COMPARE(host()->size(), QSize(1400, 700));
        QTRY_COMPARE(view->size(), QSize(1400, 700));
        // The view fills the host, so the container's geometry in view coordinates can be compared
        // with the host-sized rect.
        QCOMPARE(sheet->containerView()->geometry().center(), QRect(0, 0, 1400, 700).center());

        QTest::mouseClick(sheet->btnConfirm(), Qt::LeftButton);
        QVERIFY(view->isVisible()); // it fades out first
        // Either deletion or hiding counts as closed.
        QTRY_VERIFY(!view || !view->isVisible());
        QVERIFY(buttonUnderneathHears());
    }

    void indicatorStaysUntilTheUploadEnds()
    {
        QPointer<KTWorkIndicatorViewController> sheet = KTBaseViewController::create<KTWorkIndicatorViewController>();
        sheet->show();
        QTRY_COMPARE(sheet->containerView()->size(), QSize(150, 150));
        QVERIFY(!buttonUnderneathHears());
        QWidget *window = controller->mainWindow();
        const QPoint middle = sheet->containerView()->mapTo(window, sheet->containerView()->rect().center());
        // At the container's centre the topmost widget is the backdrop button itself, not the
        // container or anything in it.
        QWidget *hit = window->childAt(middle);
        QCOMPARE(hit, sheet->backdropButton());
        // Ends the indicator, which then deletes itself.
        sheet->depriveShow();
        QTRY_VERIFY(!sheet);
        QVERIFY(buttonUnderneathHears());
    }

    void withoutAWindowNothingIsShown()
    {
        // With no current window, show() deletes the sheet instead of showing it, and the button
        // stays reachable.
        KTCurrentWindow::setCurrentWindowController(nullptr);
        QPointer<KTWorkDoneViewController> sheet = KTBaseViewController::create<KTWorkDoneViewController>();
        sheet->show();
        QTRY_VERIFY(!sheet);
        QVERIFY(buttonUnderneathHears());
    }
};

HV_TEST_MAIN(TestWorkSheets)
#include "tst_worksheets.moc"
