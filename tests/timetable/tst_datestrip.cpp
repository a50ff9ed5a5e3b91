/*
 * Checks the timetable's seven-day date strip. KTDateModel::daysFrom builds seven day models from
 * a moment. KTDateView lays them out as KTDateChunkView cells with click buttons and reports each
 * newly chosen day to its delegate. The process zone is fixed to Berlin so that clock changes fall
 * on known dates. The tests cover the days built, cell texts and colours, how clicks and
 * setCurrentIndex move the mark, how setModels rewrites texts, and how widths and fonts scale with
 * the strip's size.
 */
#include "HvTest.h"
#include "shell/KTBundle.h"
#include "shell/KTLanguageManager.h"
#include "timetable/KTDateChunkView.h"
#include "timetable/KTDateModel.h"
#include "timetable/KTDateView.h"
#include "timetable/KTDateViewDelegate.h"

#include <QAbstractButton>
#include <QLabel>
#include <ctime>

namespace {

// Days are local: this program runs in Berlin, whose clocks change on the last Sundays of
// March and October. Set before the application object reads the zone.
const bool s_zoneSet = [] {
    // qputenv alone does not reach the C library; tzset makes it re-read TZ, so every later
    // local-time conversion uses the Berlin rules.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    return true;
}();

// Serves as the view's delegate and keeps every model passed to dateChanged in call order, so
// tests can count reports and see which day each one named.
class RecordingDelegate : public KTDateViewDelegate {
public:
    void dateChanged(std::shared_ptr<KTDateModel> model) override { chosen.append(model); }
    QList<std::shared_ptr<KTDateModel>> chosen;
};

// QDateTime defaults to local time, which the TZ set above makes Berlin wall-clock time.
QDateTime berlin(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// Collects each cell's option in strip order. In these tests the first layout gives today's cell
// 2, a clicked cell 1 and the rest 0.
QList<quint64> optionsOf(const KTDateView *strip)
{
    QList<quint64> options;
    for (KTDateChunkView *cell : strip->chunkViewArray())
        options.append(cell->option());
    return options;
}

// A strip on screen, as wide as the timetable's strip holder.
struct Strip {
    // The delegate is set before the view is shown, so the report made on first layout reaches
    // RecordingDelegate. The view fills the whole 600 by 60 host, which every width and font below
    // derives from.
    explicit Strip(const QDateTime &now)
    {
        models = KTDateModel::daysFrom(now);
        host.resize(600, 60);
        view = KTBaseView::create<KTDateView>(models);
        view->setDelegate(&delegate);
        view->setGeometry(0, 0, 600, 60);
        view->setParent(&host);
        view->show();
        host.show();
    }
    bool exposed() { return QTest::qWaitForWindowExposed(&host); }
    // Clicks the button the view keeps for that cell; its geometry equals the cell's, as
    // firstLayoutShowsTodayAndTellsTheDelegate checks.
    void click(int index) { QTest::mouseClick(view->clickButton(index), Qt::LeftButton); }
    QList<std::shared_ptr<KTDateModel>> models;
    QWidget host;
    KTDateView *view = nullptr;
    RecordingDelegate delegate;
};

} // namespace

class TestDateStrip : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(s_zoneSet);
        // Confirms the zone took effect before any date is built: Berlin in January is UTC+1, 3600
        // seconds. Texts are compared in English, so the language is fixed too.
        QCOMPARE(QDateTime(QDate(2026, 1, 15), QTime(12, 0)).offsetFromUtc(), 3600);
        KTLanguageManager::sharedInstance().setCurrentLanguage(KTLanguageManager::English);
    }

    // Seven calendar days from the one holding `now`, each at its local midnight.
    void sevenCalendarDays_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("first");

        // 23:30 + 86400 s is already 00:30 on the 30th: the 29th (23 hours) would be skipped.
        QTest::newRow("spring forward, late evening") << berlin(2026, 3, 28, 23, 30) << QDate(2026, 3, 28);
        // 00:30 + 86400 s is 23:30 on the same 25th (25 hours): that day would repeat.
        QTest::newRow("fall back, just after midnight") << berlin(2026, 10, 25, 0, 30) << QDate(2026, 10, 25);
        QTest::newRow("across the month's end") << berlin(2026, 1, 29, 12, 0) << QDate(2026, 1, 29);
        QTest::newRow("across the year's end") << berlin(2026, 12, 28, 8, 0) << QDate(2026, 12, 28);
        QTest::newRow("into a leap day") << berlin(2028, 2, 26, 18, 0) << QDate(2028, 2, 26);
    }
    void sevenCalendarDays()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDate, first);

        // Each day must be the next calendar date at its start of day, not now plus k × 86400 s.
        // For example, from 28 March 23:30 the list runs 28, 29, 30 and onward, although 29 March
        // has only 23 hours. New models carry a zero lesson count.
        const auto days = KTDateModel::daysFrom(now);
        QCOMPARE(days.size(), 7);
        for (int k = 0; k < 7; ++k) {
            const QDateTime date = days.at(k)->date();
            QCOMPARE(date.date(), first.addDays(k));
            QCOMPARE(date.time(), QTime(0, 0));
            QCOMPARE(date, first.addDays(k).startOfDay());
            QCOMPARE(days.at(k)->lessonCount(), qint64(0));
        }
    }

    // The fixtures above do hit the clock changes.
    void fixturesStraddleClockChanges()
    {
        // Shows the rows above really differ from stepping by seconds: 28 March 23:30 plus 86400 s
        // lands on 30 March, and 25 October 00:30 plus 86400 s stays on 25 October.
        QCOMPARE(berlin(2026, 3, 28, 23, 30).addSecs(86400).date(), QDate(2026, 3, 30));
        QCOMPARE(berlin(2026, 10, 25, 0, 30).addSecs(86400).date(), QDate(2026, 10, 25));
    }

    void cellTextsAcrossMonthEndAndClockChange()
    {
        // The seven days cross both the 29 March clock change and the month's end. Day numbers
        // have two digits, so 1 April reads 01.
        Strip strip(berlin(2026, 3, 26, 10, 0)); // Thursday 26 March to Wednesday 1 April
        QVERIFY(strip.exposed());
        const auto &cells = strip.view->chunkViewArray();
        QCOMPARE(cells.size(), 7);
        const QStringList days = {"26", "27", "28", "29", "30", "31", "01"};
        const QStringList weekdays = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(cells.at(i)->dayTextField()->text(), days.at(i));
            QCOMPARE(cells.at(i)->weekTextField()->text(), weekdays.at(i));
            QCOMPARE(cells.at(i)->lessonCountTextField()->text(), KTLocalizedString("COURSE") + QStringLiteral(": 0"));
        }
    }

    void firstLayoutShowsTodayAndTellsTheDelegate()
    {
        // Uses the real clock, so only facts that hold on any day are checked; today is always the
        // first cell.
        Strip strip(QDateTime::currentDateTime());
        QVERIFY(strip.exposed());
        // The view reports the first day once on its first layout, with no click.
        QCOMPARE(strip.delegate.chosen.size(), 1);
        QCOMPARE(strip.delegate.chosen.first(), strip.models.first());
        QCOMPARE(strip.view->currentIndex(), qint64(0));
        QCOMPARE(optionsOf(strip.view), (QList<quint64>{2, 0, 0, 0, 0, 0, 0}));
        KTDateChunkView *today = strip.view->chunkViewArray().first();
        QCOMPARE(today->backgroundColor(), QColor(236, 249, 245));
        QCOMPARE(today->dayTextField()->palette().color(QPalette::WindowText), QColor(Qt::black));
        KTDateChunkView *other = strip.view->chunkViewArray().at(1);
        QCOMPARE(other->backgroundColor(), QColor(Qt::white));
        QCOMPARE(other->weekTextField()->palette().color(QPalette::WindowText), QColor(149, 149, 149));

        // Seven cells 0.11 of the width, each followed by a gap of 0.0375.
        QCOMPARE(other->width(), 66);
        // Cell 1 starts after one cell and one gap: (0.11 + 0.0375) × 600 = 88.5, which qRound
        // makes 89.
        QCOMPARE(other->x(), qRound(0.1475 * 600));
        QCOMPARE(strip.view->clickButton(3)->geometry(), strip.view->chunkViewArray().at(3)->geometry());
    }

    void clicksChooseDays()
    {
        Strip strip(QDateTime::currentDateTime());
        QVERIFY(strip.exposed());
        // Drops the report from first layout, so only clicks are counted.
        strip.delegate.chosen.clear();

        // A click on the current cell reports nothing and changes no option.
        strip.click(0); // already current
        QVERIFY(strip.delegate.chosen.isEmpty());
        QCOMPARE(optionsOf(strip.view), (QList<quint64>{2, 0, 0, 0, 0, 0, 0}));

        // Choosing day 3 reports its model once, makes it current and gives it option 1, with a
        // solid green background and white text; today keeps 2.
        strip.click(3);
        QCOMPARE(strip.delegate.chosen, QList<std::shared_ptr<KTDateModel>>{strip.models.at(3)});
        QCOMPARE(strip.view->currentIndex(), qint64(3));
        QCOMPARE(optionsOf(strip.view), (QList<quint64>{2, 0, 0, 1, 0, 0, 0}));
        KTDateChunkView *chosen = strip.view->chunkViewArray().at(3);
        QCOMPARE(chosen->backgroundColor(), QColor(49, 204, 172));
        QCOMPARE(chosen->lessonCountTextField()->palette().color(QPalette::WindowText), QColor(Qt::white));

        strip.click(3); // the same again
        QCOMPARE(strip.delegate.chosen.size(), 1);

        // Back to today: it is reported again, and today's cell now shows 1 rather than 2.
        strip.click(0);
        QCOMPARE(strip.delegate.chosen.size(), 2);
        QCOMPARE(strip.delegate.chosen.last(), strip.models.first());
        QCOMPARE(optionsOf(strip.view), (QList<quint64>{1, 0, 0, 0, 0, 0, 0}));
    }

    // A day chosen elsewhere that is not among the seven marks none of them.
    void currentIndexOutsideTheStrip_data()
    {
        QTest::addColumn<qint64>("index");
        QTest::newRow("7") << qint64(7);
        QTest::newRow("large") << qint64(1000);
        QTest::newRow("largest unsigned, taken as signed") << qint64(-1);
    }
    void currentIndexOutsideTheStrip()
    {
        QFETCH(qint64, index);
        Strip strip(QDateTime::currentDateTime());
        QVERIFY(strip.exposed());
        strip.click(2);
        strip.delegate.chosen.clear();

        // An index past the last cell clears the chosen mark (day 2 back to 0, today back to 2)
        // and tells the delegate nothing.
        strip.view->setCurrentIndex(index);
        QVERIFY(strip.delegate.chosen.isEmpty());
        QCOMPARE(optionsOf(strip.view), (QList<quint64>{2, 0, 0, 0, 0, 0, 0}));

        // The current index now lies outside the strip, so cell 0 is not current and a click on it
        // reports.
        strip.click(0);
        QCOMPARE(strip.delegate.chosen, QList<std::shared_ptr<KTDateModel>>{strip.models.first()});
        QCOMPARE(optionsOf(strip.view), (QList<quint64>{1, 0, 0, 0, 0, 0, 0}));
    }

    void newCountsKeepTheChosenLook()
    {
        Strip strip(berlin(2026, 3, 26, 10, 0));
        QVERIFY(strip.exposed());
        strip.click(4);
        // A fresh list for the same week with counts 0, 1, 12, 3, 4, 5, 6. setModels gives each
        // existing cell its new model and rewrites the count, while the chosen cell 4 and today's
        // mark stay.
        auto counted = KTDateModel::daysFrom(berlin(2026, 3, 26, 10, 0));
        for (int i = 0; i < 7; ++i)
            counted[i]->setLessonCount(i == 2 ? 12 : i);
        strip.view->setModels(counted);
        QCOMPARE(strip.view->models(), counted);
        QCOMPARE(strip.view->chunkViewArray().at(2)->model(), counted.at(2));
        QCOMPARE(strip.view->chunkViewArray().at(2)->lessonCountTextField()->text(),
                 KTLocalizedString("COURSE") + QStringLiteral(": 12"));
        QCOMPARE(optionsOf(strip.view), (QList<quint64>{2, 0, 0, 0, 1, 0, 0}));
    }

    void languageChangeRewritesTheTexts()
    {
        Strip strip(berlin(2026, 3, 26, 10, 0));
        QVERIFY(strip.exposed());
        // Here texts are rebuilt only by setModels, so the same list is passed back after each
        // language change and the same cell object is read again.
        KTLanguageManager::sharedInstance().setCurrentLanguage(KTLanguageManager::SimplifiedChinese);
        strip.view->setModels(strip.view->models());
        KTDateChunkView *thursday = strip.view->chunkViewArray().first();
        QCOMPARE(thursday->weekTextField()->text(), QStringLiteral("周四"));
        QCOMPARE(thursday->lessonCountTextField()->text(), QStringLiteral("课程: 0"));
        KTLanguageManager::sharedInstance().setCurrentLanguage(KTLanguageManager::Japanese);
        strip.view->setModels(strip.view->models());
        QCOMPARE(thursday->weekTextField()->text(), QStringLiteral("木"));
        // Restores English so later tests compare English texts.
        KTLanguageManager::sharedInstance().setCurrentLanguage(KTLanguageManager::English);
    }

    void fontsFollowTheStripsHeight()
    {
        Strip strip(QDateTime::currentDateTime());
        QVERIFY(strip.exposed());
        KTDateChunkView *cell = strip.view->chunkViewArray().at(1);
        const QWidget *box = cell->dayTextField()->parentWidget();
        // The text box is 0.56 of the strip's height: 0.56 × 60 = 33.6 → 34. Day font 0.54 × 34 →
        // 18, week font 0.37 × 34 → 13, count font 0.19 × 60 → 11 pixels.
        QCOMPARE(box->height(), qRound(0.56 * 60));
        QCOMPARE(cell->dayTextField()->font().pixelSize(), qRound(0.54 * box->height()));
        QCOMPARE(cell->weekTextField()->font().pixelSize(), qRound(0.37 * box->height()));
        QCOMPARE(cell->lessonCountTextField()->font().pixelSize(), qRound(0.19 * 60));

        strip.host.resize(1200, 120);
        strip.view->setGeometry(0, 0, 1200, 120);
        // The new layout may land later, so QTRY_COMPARE polls until the count font is 0.19 × 120
        // → 23. The box is then 67, and the other fonts follow it.
        QTRY_COMPARE(cell->lessonCountTextField()->font().pixelSize(), qRound(0.19 * 120));
        QCOMPARE(box->height(), qRound(0.56 * 120));
        QCOMPARE(cell->dayTextField()->font().pixelSize(), qRound(0.54 * box->height()));
        QCOMPARE(cell->weekTextField()->font().pixelSize(), qRound(0.37 * box->height()));
    }
};

HV_TEST_MAIN(TestDateStrip)
#include "tst_datestrip.moc"
