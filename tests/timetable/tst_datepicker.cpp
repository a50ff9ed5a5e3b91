/*
 * Tests the date picker popover against a fake HTTP server that answers each cell's lesson query.
 * initTestCase fixes the local zone, the language, the REST client, the user and school ids, and
 * an anchor window. init builds a fresh picker whose clock always reads kNow, and cleanup closes
 * any open popover and waits for replies before deleting it. Tests change m_lessonDays, m_delayMs
 * and m_failing to steer the server's answers, and most call present() before they read the grid.
 */
#include "HttpServer.h"
#include "HvTest.h"
#include "platform/KTReachability.h"
#include "platform/KTSettings.h"
#include "shell/KTBundle.h"
#include "shell/KTLanguageManager.h"
#include "shell/KTNetAPIClientManager.h"
#include "shell/KTUserModel.h"
#include "shell/views/KTRoundedView.h"
#include "timetable/KTDatePickerCollectionView.h"
#include "timetable/KTDatePickerItem.h"
#include "timetable/KTDatePickerModel.h"
#include "timetable/KTDatePickerViewController.h"
#include "timetable/KTDatePickerViewControllerDelegate.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSet>
#include <ctime>

using fake::HttpRequest;
using fake::HttpResponse;

namespace {

// West of Greenwich, with clock changes on 8 March and 1 November 2026. Set before the
// application object reads the zone.
const bool s_zoneSet = [] {
    // Setting TZ and then calling tzset makes New York the local zone; initTestCase checks that
    // this took effect.
    qputenv("TZ", "America/New_York");
    tzset();
    return true;
}();

// An anchored whole path whose capture is the student id; the route reads only the query, not the
// id.
const QString kLessonPath = QStringLiteral("^/lesson/api/v1/lessons/app/student/(\\d+)$");

// The pickers' clock, whatever the day the tests run: the last second of a month.
const QDateTime kNow(QDate(2026, 4, 30), QTime(23, 59, 59));

// Keeps every date the picker reports, in order, so tests can count the callbacks as well as check
// the last one.
class RecordingDelegate : public KTDatePickerViewControllerDelegate {
public:
    void dateSelectChanged(const QDateTime &date) override { chosen.append(date); }
    QList<QDateTime> chosen;
};

// Local midnight of the day, the form the picker's cells carry (cellsOfAMonth checks each cell
// against startOfDay).
QDateTime day(int y, int m, int d)
{
    return QDate(y, m, d).startOfDay();
}

// The colour the cell's day number is drawn in, read from its label's palette.
QColor titleColor(KTDatePickerItem *item)
{
    return item->titleTextField()->palette().color(QPalette::WindowText);
}

} // namespace

class TestDatePicker : public QObject {
    Q_OBJECT

    std::unique_ptr<fake::HttpServer> m_server;
    // Created in init and deleted in cleanup, so no picker state carries from one test function to
    // the next.
    KTDatePickerViewController *m_picker = nullptr;
    // Owns the anchor widget that the popover opens beside; it is shown once for the whole run.
    std::unique_ptr<QWidget> m_anchorWindow;
    QWidget *m_anchor = nullptr;
    RecordingDelegate m_delegate;
    // Local days for which the fake server reports lessons (total 2); every other day gets total
    // 0.
    QSet<QDate> m_lessonDays;
    int m_delayMs = 0;
    // While set, every lesson query gets HTTP 500.
    bool m_failing = false;

    KTDatePickerCollectionView *grid() { return m_picker->collectionView(); }
    KTDatePickerItem *item(int index) { return grid()->itemAtIndex(index); }

    // QVERIFY in a helper returns only from the helper, so a popover that failed to open still
    // lets the calling test go on.
    void present()
    {
        m_picker->presentAsPopover(m_anchor);
        QVERIFY(m_picker->isPopoverShown());
    }

    // Clicks the centre of the cell's frame in grid coordinates, so the click goes through the
    // grid's own hit testing rather than selecting by index.
    void clickCell(int index)
    {
        QTest::mouseClick(grid(), Qt::LeftButton, {}, grid()->frameForItem(index).center());
    }

    // A linear search of the shown page; returns -1 when the date is not among the 42 cells.
    int indexOf(const QDate &date)
    {
        const auto &cells = m_picker->pageDayArray();
        for (int i = 0; i < cells.size(); ++i) {
            if (cells.at(i)->date().date() == date)
                return i;
        }
        return -1;
    }

    // Waits up to ten seconds for the current default client to have nothing in flight.
    void waitForReplies()
    {
        KTNetAPIClient *client = KTNetAPIClientManager::sharedInstance().defaultClient();
        QTRY_COMPARE_WITH_TIMEOUT(client->pendingRequests(), 0, 10000);
    }

    // Indices of the cells whose lesson dot (tip view) is visible.
    QList<int> markedCells()
    {
        QList<int> marked;
        for (int i = 0; i < KTDatePickerViewController::kCellCount; ++i) {
            if (!item(i)->tipView()->isHidden())
                marked.append(i);
        }
        return marked;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(s_zoneSet);
        // New York is UTC−5 in January, so this fails if the zone was not set.
        QCOMPARE(QDateTime(QDate(2026, 1, 15), QTime(12, 0)).offsetFromUtc(), -5 * 3600);
        // English, so the month titles match the literals in the tests.
        KTLanguageManager::sharedInstance().setCurrentLanguage(KTLanguageManager::English);
        KTReachability::sharedInstance().setOverride(true);

        m_server = std::make_unique<fake::HttpServer>();
        QVERIFY(m_server->listen());
        // Only begin_time is read: it decides whether the reply's total is 2 or 0, and the records
        // list always stays empty.
        m_server->route("GET", kLessonPath, [this](const HttpRequest &request) {
            if (m_failing)
                return HttpResponse::json("{}", 500);
            // begin_time arrives as UTC ISO text; toLocalTime maps, for example,
            // 2026-03-08T05:00:00Z back to 8 March.
            const QDateTime begin = QDateTime::fromString(request.queryValue(QStringLiteral("begin_time")), Qt::ISODate);
            const int total = m_lessonDays.contains(begin.toLocalTime().date()) ? 2 : 0;
            HttpResponse response = HttpResponse::json(
                QJsonDocument(QJsonObject{{"code", 1}, {"data", QJsonObject{{"total", total}, {"records", QJsonArray()}}}})
                    .toJson(QJsonDocument::Compact));
            // Zero unless a test sets a delay, in which case each reply is held back by that many
            // milliseconds.
            response.delayMs = m_delayMs;
            return response;
        });
        // lateRepliesAreDropped points the default client at another server for a moment and then
        // back here.
        KTNetAPIClientManager::sharedInstance().setDefaultClientWithBaseURL(m_server->baseUrl());
        // The student id appears in the query path, and both school ids appear as query
        // parameters, as lessonDotsAndQueries checks.
        KTUserModel::sharedInstance().setId(42);
        KTSettings::sharedInstance().organizationId = QStringLiteral("org-7");
        KTSettings::sharedInstance().institutionId = QStringLiteral("inst-9");

        m_anchorWindow = std::make_unique<QWidget>();
        m_anchorWindow->resize(400, 300);
        m_anchor = new QWidget(m_anchorWindow.get());
        m_anchor->setGeometry(100, 40, 120, 30);
        m_anchorWindow->show();
        // The anchor has to be on screen before a popover can be placed beside it.
        QVERIFY(QTest::qWaitForWindowExposed(m_anchorWindow.get()));
    }

    void init()
    {
        // The factory takes the clock, so every picker believes it is kNow whatever the real date
        // is.
        m_picker = KTBaseViewController::create<KTDatePickerViewController>([] { return kNow; });
        m_picker->setDelegate(&m_delegate);
        // Recorded choices, server behaviour and request logs are all reset, so every test starts
        // from the same state.
        m_delegate.chosen.clear();
        m_lessonDays.clear();
        m_delayMs = 0;
        m_failing = false;
        m_server->clearRequests();
    }

    void cleanup()
    {
        // The popover is closed first and its lesson replies are awaited, so no reply started by
        // this test is still pending when the picker is deleted.
        if (m_picker && m_picker->isPopoverShown()) {
            m_picker->closePopover();
            waitForReplies();
        }
        delete m_picker;
        m_picker = nullptr;
    }

    void cleanupTestCase()
    {
        m_anchorWindow.reset();
        m_server.reset();
    }

    // Six weeks, Sunday first, for months that begin on each day of the week.
    void cellsOfAMonth_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        // The number of cells before the 1st, which is the 1st's weekday counting Sunday as 0;
        // April 2026 begins on a Wednesday, so 3.
        QTest::addColumn<int>("leading");
        QTest::newRow("Feb 2026, Sunday") << 2026 << 2 << 0;
        QTest::newRow("Jun 2026, Monday") << 2026 << 6 << 1;
        QTest::newRow("Sep 2026, Tuesday") << 2026 << 9 << 2;
        QTest::newRow("Apr 2026, Wednesday") << 2026 << 4 << 3;
        QTest::newRow("Jan 2026, Thursday") << 2026 << 1 << 4;
        QTest::newRow("May 2026, Friday") << 2026 << 5 << 5;
        QTest::newRow("Aug 2026, Saturday") << 2026 << 8 << 6;
        // The clock-change months check that a 23-hour or 25-hour day moves no cell off midnight.
        QTest::newRow("Mar 2026, clocks go forward on the 8th") << 2026 << 3 << 0;
        QTest::newRow("Nov 2026, clocks go back on the 1st") << 2026 << 11 << 0;
        // 2028 is a leap year, so 29 cells of February are enabled.
        QTest::newRow("Feb 2028, leap year, Tuesday") << 2028 << 2 << 2;
    }
    void cellsOfAMonth()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, leading);
        const QDate first(year, month, 1);
        // Asked with the 15th at 15:20, the page must still consist of whole days of that date's
        // month.
        const auto cells = KTDatePickerViewController::p__pageDaysInMonth(QDateTime(first.addDays(14), QTime(15, 20)));
        QCOMPARE(cells.size(), 42);
        const int n = first.daysInMonth();
        for (int i = 0; i < 42; ++i) {
            // Cell i is the 1st moved by i − leading days; with leading 3, cell 0 is three days
            // before the 1st.
            const QDate expected = first.addDays(i - leading);
            const QDateTime date = cells.at(i)->date();
            QCOMPARE(date, expected.startOfDay());
            QCOMPARE(date.time(), QTime(0, 0));
            // Only days of the month itself are enabled; the leading and trailing days are not.
            QCOMPARE(cells.at(i)->enable(), i >= leading && i < leading + n);
            // Column i % 7 is its weekday, Sunday first.
            QCOMPARE(i % 7, date.date().dayOfWeek() % 7);
        }
        // Checks that the month's 1st sits exactly at index leading.
        QCOMPARE(cells.at(leading)->date().date(), first);
        // The first trailing cell is the 1st of the next month, never the last day again.
        QCOMPARE(cells.at(leading + n)->date().date(), first.addMonths(1));
    }

    void monthTitleFollowsTheLanguage()
    {
        QCOMPARE(KTDatePickerViewController::p__monthName(day(2026, 2, 14)), QStringLiteral("February 2026"));
        // The language is set back before the checks, so a failed QVERIFY cannot leave later tests
        // running in Chinese.
        KTLanguageManager::sharedInstance().setCurrentLanguage(KTLanguageManager::SimplifiedChinese);
        const QString chinese = KTDatePickerViewController::p__monthName(day(2026, 2, 14));
        KTLanguageManager::sharedInstance().setCurrentLanguage(KTLanguageManager::English);
        // Either spelling of the month is accepted.
        QVERIFY(chinese.contains(QStringLiteral("二月")) || chinese.contains(QStringLiteral("2月")));
        QVERIFY(chinese.contains(QStringLiteral("2026")));
    }

    // Paging reaches the neighbouring month or year whatever the day of the shown month.
    void paging_data()
    {
        QTest::addColumn<QDateTime>("chosen");
        // Each character is one click: < and > change the month, y and Y change the year.
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QDate>("shownMonth");
        // Going back from 31 March lands in February, which has no 31st.
        QTest::newRow("back one month from the 31st") << day(2026, 3, 31) << "<" << QDate(2026, 2, 1);
        QTest::newRow("forward one month from the 31st") << day(2026, 1, 31) << ">" << QDate(2026, 2, 1);
        QTest::newRow("back twice from the 31st") << day(2026, 5, 31) << "<<" << QDate(2026, 3, 1);
        QTest::newRow("back from January") << day(2026, 1, 15) << "<" << QDate(2025, 12, 1);
        QTest::newRow("forward from December") << day(2026, 12, 31) << ">" << QDate(2027, 1, 1);
        QTest::newRow("next year from a leap day") << day(2028, 2, 29) << "Y" << QDate(2029, 2, 1);
        QTest::newRow("previous year from a leap day") << day(2028, 2, 29) << "y" << QDate(2027, 2, 1);
        QTest::newRow("a year and back") << day(2026, 7, 4) << "Y<>y" << QDate(2026, 7, 1);
    }
    void paging()
    {
        QFETCH(QDateTime, chosen);
        QFETCH(QString, actions);
        QFETCH(QDate, shownMonth);
        m_picker->setSelectedDate(chosen);
        present();
        for (QChar action : actions) {
            switch (action.unicode()) {
            case '<': QTest::mouseClick(m_picker->previousMonthButton(), Qt::LeftButton); break;
            case '>': QTest::mouseClick(m_picker->nextMonthButton(), Qt::LeftButton); break;
            case 'y': QTest::mouseClick(m_picker->previousYearButton(), Qt::LeftButton); break;
            case 'Y': QTest::mouseClick(m_picker->nextYearButton(), Qt::LeftButton); break;
            }
        }
        // Cell 21 always falls in the shown month: at most 6 cells lead, so it holds a day from
        // the 16th to the 22nd.
        const QDate middle = m_picker->pageDayArray().at(21)->date().date();
        QCOMPARE(QDate(middle.year(), middle.month(), 1), shownMonth);
        QCOMPARE(m_picker->dateTextField()->text(), KTDatePickerViewController::p__monthName(shownMonth.startOfDay()));
        // Paging changes what is shown, never the choice itself.
        QCOMPARE(m_picker->selectedDate(), chosen);
        const bool chosenShown = chosen.date().year() == shownMonth.year() && chosen.date().month() == shownMonth.month();
        // The choice is selected in the grid only while its month is shown.
        QCOMPARE(m_picker->selectedIndexPath().has_value(), chosenShown);
        QCOMPARE(grid()->selectionIndexPaths().isEmpty(), !chosenShown);
        if (chosenShown)
            QCOMPARE(*m_picker->selectedIndexPath(), indexOf(chosen.date()));
    }

    // The chosen day is selected again when paging returns to its month.
    void pagingAwayAndBackKeepsTheChoice()
    {
        m_picker->setSelectedDate(day(2026, 3, 31));
        present();
        const int index = indexOf(QDate(2026, 3, 31));
        QCOMPARE(grid()->selectionIndexPaths(), QList<int>{index});
        // With March no longer shown, neither the grid nor the picker holds a selected index.
        m_picker->e__previousMonth();
        QVERIFY(grid()->selectionIndexPaths().isEmpty());
        QVERIFY(!m_picker->selectedIndexPath());
        m_picker->e__nextMonth();
        QCOMPARE(grid()->selectionIndexPaths(), QList<int>{index});
        QVERIFY(item(index)->isSelected());
        // A selected cell has a full green background and white text.
        QCOMPARE(item(index)->containerView()->backgroundColor(), QColor(49, 204, 172));
        QCOMPARE(titleColor(item(index)), QColor(Qt::white));
    }

    void cellTextsAndColours()
    {
        m_picker->setSelectedDate(day(2026, 8, 5));
        present();
        // August 2026 begins on a Saturday: 26 to 31 July lead, 1 to 5 September trail.
        QCOMPARE(item(0)->titleTextField()->text(), QStringLiteral("26"));
        // Days of the neighbouring months are greyed.
        QCOMPARE(titleColor(item(0)), QColor(189, 189, 189));
        QCOMPARE(item(10)->titleTextField()->text(), QStringLiteral("5")); // no leading zero
        // Six leading cells plus 31 days put 1 September at index 37.
        QCOMPARE(item(37)->titleTextField()->text(), QStringLiteral("1"));
        QCOMPARE(item(41)->titleTextField()->text(), QStringLiteral("5"));
        QCOMPARE(titleColor(item(41)), QColor(189, 189, 189));
        QCOMPARE(titleColor(item(20)), QColor(82, 82, 82));
        QCOMPARE(item(20)->containerView()->backgroundColor(), QColor(Qt::white));
        QCOMPARE(grid()->selectionIndexPaths(), QList<int>{10});
        QCOMPARE(item(10)->containerView()->backgroundColor(), QColor(49, 204, 172));
        // Fixed geometry: the view is 240 by 250, the first row's last cell ends on the grid's
        // right edge, and the second row starts at y 28.
        QCOMPARE(m_picker->view()->size(), QSize(240, 250));
        QCOMPARE(grid()->width(), 216);
        QCOMPARE(grid()->frameForItem(6).right(), 215);
        QCOMPARE(grid()->frameForItem(7).top(), 28);
    }

    void todayHasThePaleLook()
    {
        // Today is 30 April by the picker's clock, not by the real date.
        const QDate today = kNow.date();
        present(); // the picker's month, no day chosen
        QCOMPARE(m_picker->dateTextField()->text(), QStringLiteral("April 2026"));
        const int index = indexOf(today);
        QVERIFY(index >= 0);
        QVERIFY(grid()->selectionIndexPaths().isEmpty());
        // An unselected today has the pale green background.
        QCOMPARE(item(index)->containerView()->backgroundColor(), QColor(234, 250, 247));
        clickCell(index);
        QCOMPARE(item(index)->containerView()->backgroundColor(), QColor(49, 204, 172));
        // Any other day: 21, unless today is itself at 21.
        const int other = index == 21 ? 22 : 21;
        clickCell(other);
        // When the choice moves away, today gets back its pale look and dark text.
        QCOMPARE(item(index)->containerView()->backgroundColor(), QColor(234, 250, 247));
        QCOMPARE(titleColor(item(index)), QColor(82, 82, 82));
    }

    void choosingADay()
    {
        m_picker->setSelectedDate(day(2026, 3, 10));
        present();
        const int first = indexOf(QDate(2026, 3, 1));
        const int chosen = indexOf(QDate(2026, 3, 20));
        clickCell(chosen);
        // Exactly one callback, carrying local midnight of the clicked day.
        QCOMPARE(m_delegate.chosen, QList<QDateTime>{day(2026, 3, 20)});
        QCOMPARE(m_picker->selectedDate(), day(2026, 3, 20));
        QCOMPARE(m_picker->selectedIndexPath(), std::optional<int>(chosen));
        QCOMPARE(grid()->selectionIndexPaths(), QList<int>{chosen});
        QVERIFY(m_picker->isPopoverShown()); // the picker stays open

        // A greyed day of the next month keeps the choice and tells nobody.
        clickCell(40);
        // March 2026 begins on a Sunday, so cell 40 is 10 April, which is disabled.
        QVERIFY(!m_picker->pageDayArray().at(40)->enable());
        QCOMPARE(m_delegate.chosen.size(), 1);
        QCOMPARE(grid()->selectionIndexPaths(), QList<int>{chosen});
        QVERIFY(item(chosen)->isSelected());
        QVERIFY(!item(40)->isSelected());
        QCOMPARE(m_picker->selectedDate(), day(2026, 3, 20));

        // Clicking the chosen day again sends no second callback.
        clickCell(chosen); // already chosen
        QCOMPARE(m_delegate.chosen.size(), 1);
        clickCell(first);
        // Another enabled day of the month is reported as usual.
        QCOMPARE(m_delegate.chosen.last(), day(2026, 3, 1));
    }

    // The shared picker outlives the screen that set itself as delegate (a sign-out with the
    // popover open): a day chosen afterwards reaches nobody.
    void delegateDestroyedWhileOpen()
    {
        auto owner = std::make_unique<RecordingDelegate>();
        m_picker->setDelegate(owner.get());
        m_picker->setSelectedDate(day(2026, 3, 10));
        present();
        clickCell(indexOf(QDate(2026, 3, 12)));
        QCOMPARE(owner->chosen.size(), 1);

        owner.reset();
        // The picker reports no delegate once its owner is destroyed.
        QCOMPARE(m_picker->delegate(), nullptr);
        clickCell(indexOf(QDate(2026, 3, 20)));
        QCOMPARE(m_picker->selectedDate(), day(2026, 3, 20));
        // m_delegate was replaced by owner before any click, so it has recorded nothing.
        QVERIFY(m_delegate.chosen.isEmpty());
    }

    void greyedClickWithoutChoiceOnlyDeselects()
    {
        m_picker->setSelectedDate(day(2026, 3, 10));
        present();
        m_picker->e__nextMonth(); // April: the 10th of March is not shown
        QVERIFY(!m_picker->selectedIndexPath());
        // April 2026 begins on a Wednesday, so cell 0 is 29 March and is greyed.
        clickCell(0); // 29 March, greyed
        // The grid selects nothing and no callback is sent.
        QVERIFY(grid()->selectionIndexPaths().isEmpty());
        QVERIFY(m_delegate.chosen.isEmpty());
    }

    // The owner's choice in another month shows, selected, at the next opening.
    void selectedDateOfAnotherMonth()
    {
        present();
        // Closed and drained before the date is set, so the new choice applies at the next
        // opening.
        m_picker->closePopover();
        waitForReplies();
        // This is set while the popover is closed; reopening jumps to January 2027.
        m_picker->setSelectedDate(day(2027, 1, 9));
        present();
        QCOMPARE(m_picker->dateTextField()->text(), QStringLiteral("January 2027"));
        QCOMPARE(grid()->selectionIndexPaths(), QList<int>{indexOf(QDate(2027, 1, 9))});
        QCOMPARE(m_picker->pageDayArray().at(indexOf(QDate(2027, 1, 9)))->date(), day(2027, 1, 9));
    }

    void weekdayRowFollowsTheLanguage()
    {
        present();
        const auto labels = m_picker->middleContainerView()->findChildren<QLabel *>();
        // There are exactly seven weekday labels, one for each column.
        QCOMPARE(labels.size(), 7);
        QCOMPARE(labels.first()->text(), KTLocalizedString("SUN"));
        QCOMPARE(labels.first()->x(), 3);
        // The labels are 32 pixels apart, starting at x 3.
        QCOMPARE(labels.last()->x(), 32 * 6 + 3);
        m_picker->closePopover();
        waitForReplies();
        // Reopening after a language change rebuilds the labels in Japanese.
        KTLanguageManager::sharedInstance().setCurrentLanguage(KTLanguageManager::Japanese);
        present();
        const auto again = m_picker->middleContainerView()->findChildren<QLabel *>();
        // English is restored before the checks, so a failure cannot carry Japanese into later
        // tests.
        KTLanguageManager::sharedInstance().setCurrentLanguage(KTLanguageManager::English);
        QCOMPARE(again.size(), 7);
        QCOMPARE(again.first()->text(), QStringLiteral("日"));
    }

    // Each cell asks whether its day has lessons; the window is the whole local calendar day.
    void lessonDotsAndQueries()
    {
        // 8 March is a clock-change day, and 2 April lies among the trailing cells, so greyed
        // cells must be queried and marked as well.
        m_lessonDays = {QDate(2026, 3, 8), QDate(2026, 3, 19), QDate(2026, 4, 2)};
        m_picker->setSelectedDate(day(2026, 3, 19));
        present();
        waitForReplies();
        // One query per cell, whichever month its day belongs to.
        QCOMPARE(m_server->requestsTo(kLessonPath).size(), 42);
        QCOMPARE(markedCells(), (QList<int>{indexOf(QDate(2026, 3, 8)), indexOf(QDate(2026, 3, 19)),
                                            indexOf(QDate(2026, 4, 2))}));

        // 8 March lasts 23 hours in New York.
        const auto requests = m_server->requestsTo(kLessonPath);
        const auto it = std::find_if(requests.begin(), requests.end(), [](const HttpRequest &r) {
            // Local midnight of 8 March is 05:00 UTC under UTC−5; the next midnight is 04:00 UTC
            // under UTC−4, so the window is 23 hours.
            return r.queryValue(QStringLiteral("begin_time")) == QLatin1String("2026-03-08T05:00:00Z");
        });
        QVERIFY(it != requests.end());
        QCOMPARE(it->path, QStringLiteral("/lesson/api/v1/lessons/app/student/42"));
        QCOMPARE(it->queryValue(QStringLiteral("end_time")), QStringLiteral("2026-03-09T04:00:00Z"));
        // Each query asks for up to 1000 records.
        QCOMPARE(it->queryValue(QStringLiteral("size")), QStringLiteral("1000"));
        QCOMPARE(it->queryValue(QStringLiteral("organization_id")), QStringLiteral("org-7"));
        QCOMPARE(it->queryValue(QStringLiteral("institution_id")), QStringLiteral("inst-9"));

        // Paging asks again for every cell; nothing is kept.
        m_server->clearRequests();
        m_picker->e__nextMonth();
        waitForReplies();
        // The April page sends another query for every cell.
        QCOMPARE(m_server->requestsTo(kLessonPath).size(), 42);
        // The April page starts at 29 March, so only 2 April is still shown.
        QCOMPARE(markedCells(), (QList<int>{indexOf(QDate(2026, 4, 2))}));
    }

    // A cell handed another day before its reply arrives never shows the old day's dot. The
    // old day's query goes to a server that holds it until the new day's has been answered by
    // another, so the stale reply is the last to arrive.
    void lateRepliesAreDropped()
    {
        // A second server whose lesson replies claim total 3 but are held until they are released.
        fake::HttpServer slow;
        QVERIFY(slow.listen());
        slow.route("GET", kLessonPath,
                   [](const HttpRequest &) { return HttpResponse::json("{\"code\":1,\"data\":{\"total\":3}}"); });
        slow.holdRequestsTo(kLessonPath);
        KTNetAPIClientManager &manager = KTNetAPIClientManager::sharedInstance();
        manager.setDefaultClientWithBaseURL(slow.baseUrl());
        // The cell's first query goes through this client; the QPointer tells when the client has
        // been destroyed.
        QPointer<KTNetAPIClient> slowClient = manager.defaultClient();

        KTDatePickerItem cell;
        cell.setModel(std::make_shared<KTDatePickerModel>(day(2026, 3, 10), true));
        // After the switch, the cell's second query goes to m_server.
        manager.setDefaultClientWithBaseURL(m_server->baseUrl());
        // 7 April is not in m_lessonDays, so its reply carries total 0.
        cell.setModel(std::make_shared<KTDatePickerModel>(day(2026, 4, 7), true)); // no lesson
        waitForReplies();
        // waitForReplies checks only the new default client, so the held query on the slow server
        // is still outstanding here.
        QCOMPARE(m_server->requestsTo(kLessonPath).size(), 1);
        // The test waits until the slow server is actually holding the old day's query.
        QTRY_COMPARE(slow.heldCount(kLessonPath), 1);
        slow.releaseHeld(kLessonPath);
        // The test waits until the replaced client has been destroyed, which it takes as the held
        // reply having been handled.
        QTRY_VERIFY(!slowClient); // the slow reply has been handled and its client is gone
        QCOMPARE(slow.requestsTo(kLessonPath).size(), 1);
        // The stale total of 3 must not bring back a dot for 7 April.
        QVERIFY(cell.tipView()->isHidden());
        QCOMPARE(cell.titleTextField()->text(), QStringLiteral("7"));
    }

    void failedQueryShowsNoDot()
    {
        // Every query gets HTTP 500, including the one for 10 March, which would otherwise be
        // marked.
        m_failing = true;
        m_lessonDays = {QDate(2026, 3, 10)};
        m_picker->setSelectedDate(day(2026, 3, 19));
        present();
        waitForReplies();
        QCOMPARE(m_server->requestsTo(kLessonPath).size(), 42);
        QVERIFY(markedCells().isEmpty());
    }

    void sharedInstanceIsOne()
    {
        // The shared picker goes by the system clock: it shows the month it was made in, which
        // a midnight between the two readings may have changed.
        const QDate before = QDate::currentDate();
        KTDatePickerViewController *shared = KTDatePickerViewController::sharedInstance();
        const QDate after = QDate::currentDate();
        QVERIFY(shared);
        // A second call returns the same object.
        QCOMPARE(KTDatePickerViewController::sharedInstance(), shared);
        // No day has been chosen yet.
        QVERIFY(!shared->selectedDate().isValid());
        QCOMPARE(shared->pageDayArray().size(), 42);
        // Cell 21 always holds a day of the shown month (see paging).
        const int shown = shared->pageDayArray().at(21)->date().date().month();
        QVERIFY(shown == before.month() || shown == after.month());
    }
};

// main isolates the folders and starts the application after s_zoneSet's initialiser has already
// set the zone.
HV_TEST_MAIN(TestDatePicker)
#include "tst_datepicker.moc"
