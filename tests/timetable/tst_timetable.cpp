/*
 * Drives KTLessonViewController as the main window's root against the fake school server.
 * initTestCase fixes English, a clock at 10:00 today, a root factory that gives the screen that
 * clock, and the real personal screen. The window opens once and stays open across tests. init
 * reseeds the school around the clock, clears hooks and recorded requests, and returns the screen
 * to today at strip index 0 before waiting for its cards. cleanup pops any pushed screens and
 * clears hooks. Tests count lesson queries by their begin_time, compare cards and counts with the
 * seed, and check routing, layout, language switching and the card clock.
 */
#include "SchoolFixture.h"
#include "Seed.h"
#include "account/KTPersonalViewController.h"
#include "platform/KTPlacement.h"
#include "platform/KTPreferences.h"
#include "shell/KTBundle.h"
#include "shell/KTCurrentWindow.h"
#include "shell/KTLanguageManager.h"
#include "shell/KTMainViewController.h"
#include "shell/KTMainWindow.h"
#include "shell/KTMainWindowController.h"
#include "shell/views/KTRoundImageView.h"
#include "shell/views/KTRoundedButton.h"
#include "timetable/KTDateChunkView.h"
#include "timetable/KTDateModel.h"
#include "timetable/KTDatePickerModel.h"
#include "timetable/KTDatePickerViewController.h"
#include "timetable/KTDateView.h"
#include "timetable/KTLanguageSwitchView.h"
#include "timetable/KTLessonRouter.h"
#include "timetable/KTLessonSectionView.h"
#include "timetable/KTLessonViewController.h"
#include "timetable/KTPendingScreenViewController.h"
#include "timetable/KTRefreshButton.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>

using namespace fake::seed;

namespace {

// Reads one key from the Localizable.json in the resources for a language folder. If the file
// cannot be opened or the key is absent, the result is an empty string, and the comparisons
// against it fail.
QString textIn(const QString &folder, const QString &key)
{
    QFile file(QStringLiteral(":/strings/%1/Localizable.json").arg(folder));
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object().value(key).toString();
}

} // namespace

// The timetable as the main window's root screen, against the demo school.
class TestTimetable : public QObject {
    Q_OBJECT
    SchoolFixture m_fixture;
    // Owning the controller lets closeWindow destroy the window and its screen stack.
    std::unique_ptr<KTMainWindowController> m_window;
    // Points into the stack owned by m_window; closeWindow nulls it when the window goes.
    KTLessonViewController *m_screen = nullptr;
    // The screen's clock: the middle of the day the tests started, whatever the hour.
    QDateTime m_now;

    QDate today() const { return m_now.date(); }

    // The main window's navigation stack, whose root is m_screen.
    KTBaseNavigationController *stack() const { return m_window->mainViewController(); }
    fake::RestServer &rest() { return m_fixture.rest(); }

    // Lesson queries for the day that holds `day`, since the last clear.
    int queriesFor(const QDate &day)
    {
        int n = 0;
        for (const fake::HttpRequest &req : m_fixture.sent(kLessonsPath))
            if (req.queryValue(QStringLiteral("begin_time")) == KTLessonLoader::dayBounds(day).beginText)
                ++n;
        return n;
    }

    // Ids in the order the screen lays out its cards.
    QList<qint64> cardIds() const
    {
        QList<qint64> ids;
        for (KTLessonSectionView *card : m_screen->lessonSections())
            ids << card->model()->id();
        return ids;
    }

    KTLessonSectionView *cardOf(qint64 id) const
    {
        for (KTLessonSectionView *card : m_screen->lessonSections())
            if (card->model()->id() == id)
                return card;
        return nullptr;
    }

    // Waits until the screen shows the lessons of `day` with both attachments.
    void waitForDay(const QDate &day)
    {
        // The expected ids come from the seeded data, from the start of the day to 23:59:59, in
        // the order the data returns them.
        QList<qint64> expected;
        for (const fake::Lesson &l : m_fixture.school->data().lessonsBeginningBetween(
                 day.startOfDay(), QDateTime(day, QTime(23, 59, 59))))
            expected << l.id;
        QTRY_COMPARE(cardIds(), expected);
        // The cards can match before the attachments arrive, so this also waits for the loader to
        // finish.
        QTRY_VERIFY(!m_screen->loader()->isLoading());
    }

    void openWindow()
    {
        m_window = std::make_unique<KTMainWindowController>();
        // Set before showing so that the current window controller is already this one when the
        // root screen first appears.
        KTCurrentWindow::setCurrentWindowController(m_window.get());
        m_window->showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_window->mainWindow()));
        // The root comes from the factory set in initTestCase, so it carries the test clock.
        m_screen = qobject_cast<KTLessonViewController *>(stack()->rootViewController());
        QVERIFY(m_screen);
        QTRY_VERIFY(m_screen->isAppeared());
    }

    void closeWindow()
    {
        // Cleared before the reset, so the current-window pointer never refers to a destroyed
        // controller.
        KTCurrentWindow::setCurrentWindowController(nullptr);
        m_window.reset();
        m_screen = nullptr;
    }

    void checkFonts()
    {
        // Placement runs first so that the fonts reflect the current geometry. The name font is
        // 0.52 of the pill's height with a minimum of 1: a 40 px pill gives qRound(20.8) = 21 px.
        KTPlacement::apply(m_screen->contentView());
        QWidget *pill = m_screen->userNameContainerView();
        QCOMPARE(m_screen->userNameTextField()->font().pixelSize(), qMax(1, qRound(0.52 * pill->height())));
        QVERIFY(m_screen->userNameTextField()->font().bold());
        // The date font is 0.68 of its parent's height: 30 px gives qRound(20.4) = 20 px.
        QCOMPARE(m_screen->dateTextField()->font().pixelSize(),
                 qMax(1, qRound(0.68 * m_screen->dateTextField()->parentWidget()->height())));
        QCOMPARE(m_screen->titleTipTextField()->font().weight(), QFont::Light);
        QCOMPARE(m_screen->detectButton()->palette().color(QPalette::ButtonText), QColor(82, 82, 82));
        // Half the height makes the head image a circle.
        QCOMPARE(m_screen->headImageView()->cornerRadius(), m_screen->headImageView()->height() / 2.0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fixture.start());
        // Fixed so the machine's own languages cannot change which strings load.
        KTLanguageManager::setSystemLanguagesProvider([] { return QStringList{QStringLiteral("en-US")}; });
        KTLanguageManager::sharedInstance().setCurrentLanguage(KTLanguageManager::English);
        // The cache is cleared so strings load again in the language just set.
        KTBundle::clearCache();
        m_now = QDateTime(QDate::currentDate(), QTime(10, 0));
        // The clock lambda reads m_now on every call, so a test moves the screen's time just by
        // assigning m_now.
        KTMainViewController::setRootFactory([this] {
            auto *screen = KTBaseViewController::create<KTLessonViewController>();
            screen->setClock([this] { return m_now; });
            return screen;
        });
        KTLessonScreenFactory::registerScreen(KTLessonScreenFactory::Screen::Personal,
                                              [](const KTLessonScreenFactory::Request &) {
                                                  return KTBaseViewController::create<KTPersonalViewController>();
                                              });
    }

    void cleanupTestCase()
    {
        closeWindow();
        KTMainViewController::setRootFactory({});
        // Factories are static, so they are cleared to keep them from reaching later test cases.
        KTLessonScreenFactory::registerScreen(KTLessonScreenFactory::Screen::Personal, {});
        KTLanguageManager::setSystemLanguagesProvider(nullptr);
    }

    void init()
    {
        // Reseeding around m_now keeps the seeded lessons on today and undoes any lesson a test
        // changed.
        m_fixture.school->reseed(m_now);
        rest().setResponseHook({});
        rest().clearRequests();
        // The first init opens the window, which loads today by itself, so the rest is skipped.
        if (!m_window) {
            openWindow();
            return;
        }
        // Each test starts on today, as loaded now.
        m_screen->dateSelectChanged(today().startOfDay());
        // Index 0 of the strip is today.
        m_screen->dateView()->setCurrentIndex(0);
        waitForDay(today());
        // Cleared after the load so each test counts only the requests it causes.
        rest().clearRequests();
    }

    void cleanup()
    {
        rest().setResponseHook({});
        m_fixture.school->hls().setResponseHook({});
        // Restores reachability that a failed-load row may have overridden to false.
        KTReachability::sharedInstance().setOverride(true);
        // Each pop waits for its slide to end before the next one.
        while (stack() && stack()->viewControllers().size() > 1) {
            stack()->popViewController();
            QTRY_VERIFY(!stack()->isAnimating());
        }
    }

    void opensOnTodayWithItsCardsAndCounts()
    {
        const QDate today = this->today();
        QCOMPARE(m_screen->dateTextField()->text(), today.toString(QStringLiteral("yyyy-MM-dd")));
        waitForDay(today);
        // The demo school seeds six lessons on today.
        QCOMPARE(m_screen->lessonSections().size(), 6);
        QVERIFY(m_screen->lessonScrollPlaceholderView()->isHidden());
        QCOMPARE(m_screen->userNameTextField()->text(), m_fixture.school->student().nickname);
        // Cards carry their attachments.
        for (KTLessonSectionView *card : m_screen->lessonSections()) {
            if (card->model()->id() == kLessonRunningInteractive) {
                QVERIFY(card->model()->homeworkModel());
                QVERIFY(card->model()->previewModel());
                QVERIFY(card->homeworkButton()->isVisible());
            }
        }
        // The strip's counts, today first.
        QList<qint64> expected;
        // One expected count for each of the seven strip days, starting from today.
        for (int k = 0; k < 7; ++k) {
            const QDate day = today.addDays(k);
            expected << m_fixture.school->data()
                            .lessonsBeginningBetween(day.startOfDay(), QDateTime(day, QTime(23, 59, 59)))
                            .size();
        }
        auto counts = [this] {
            QList<qint64> got;
            for (const auto &model : m_screen->dateView()->models())
                got << model->lessonCount();
            return got;
        };
        // Retried because the counts arrive after a delay.
        QTRY_COMPARE(counts(), expected);
        QCOMPARE(m_screen->dateView()->models().first()->date(), today.startOfDay());
        QCOMPARE(m_screen->dateView()->currentIndex(), qint64(0));
    }

    // The strip's first day and the first show both want today: one query serves both, so no
    // reply is thrown away. Being shown again still asks anew.
    void startsWithOneLessonQuery()
    {
        // Closing and reopening gives a fresh first show on a new screen.
        closeWindow();
        rest().clearRequests();
        openWindow();
        waitForDay(today());
        // The counts follow 0.8 s after the strip's first day; wait for all seven.
        QTRY_COMPARE(rest().servedCountTo(kLessonsPath), 1 + 7);
        // Waiting past the counts' timer rules out requests that would still be due.
        QVERIFY(hvtest::waitPastTimers(KTLessonViewController::kDateCountsDelayMs));
        QTRY_VERIFY(hvtest::restIdle());
        QCOMPARE(queriesFor(today()), 2); // the day's lessons and its count
        QCOMPARE(m_fixture.sent(kLessonsPath).size(), 1 + 7);
        // The loader's last day is still today, so nothing replaced the shared first load.
        QCOMPARE(m_screen->loader()->requestedDay(), today().startOfDay());

        rest().clearRequests();
        // Pushing the detect screen covers the timetable; the pop shows it again.
        m_screen->e__toDetect();
        QTRY_VERIFY(!stack()->isAnimating());
        stack()->popViewController();
        QTRY_VERIFY(m_screen->isAppeared());
        QTRY_COMPARE(queriesFor(today()), 1);
        waitForDay(today());
        QTRY_VERIFY(hvtest::restIdle());
        // Being shown again reloads the day, but sends no counts.
        QCOMPARE(m_fixture.sent(kLessonsPath).size(), 1);
    }

    void cardStylesAndListHeight_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<uint>>("styles");
        // One card takes style 0; otherwise the first card is 1, the last 3 and any card between
        // them 2.
        QTest::newRow("one") << 1 << QList<uint>{0};
        QTest::newRow("two") << 2 << QList<uint>{1, 3};
        QTest::newRow("four") << 4 << QList<uint>{1, 2, 2, 3};
        QTest::newRow("five") << 5 << QList<uint>{1, 2, 2, 2, 3};
    }
    void cardStylesAndListHeight()
    {
        QFETCH(int, count);
        QFETCH(QList<uint>, styles);
        // The day's first `count` lessons only.
        rest().setResponseHook([count](const fake::HttpRequest &req, fake::HttpResponse &resp) {
            if (!req.path.startsWith(QLatin1String("/lesson/")))
                return;
            SchoolFixture::editData(resp, [count](QJsonObject &data) {
                QJsonArray records = data.value("records").toArray();
                while (records.size() > count)
                    records.removeLast();
                data.insert("records", records);
            });
        });
        m_screen->refreshLesson();
        QTRY_COMPARE(m_screen->lessonSections().size(), count);
        QTRY_VERIFY(!m_screen->loader()->isLoading());
        QList<uint> got;
        for (KTLessonSectionView *card : m_screen->lessonSections())
            got << card->style();
        QCOMPARE(got, styles);
        // The static sectionStyle must agree with the styles the cards got.
        for (int i = 0; i < count; ++i)
            QCOMPARE(KTLessonViewController::sectionStyle(i, count), styles.at(i));

        const int visible = m_screen->lessonScrollView()->viewport()->height();
        const int document = m_screen->lessonScrollContentView()->height();
        // Under five cards the content fills the viewport; otherwise each card takes 2/9 of it.
        // For a 450 px viewport and five cards: qRound(5 * 2 / 9 * 450) = 500.
        QCOMPARE(document, count < 5 ? visible : qRound(count * 2.0 / 9.0 * visible));
        const QList<KTLessonSectionView *> cards = m_screen->lessonSections();
        QCOMPARE(cards.first()->height(), qRound(2.0 / 9.0 * visible));
        QCOMPARE(cards.first()->width(), m_screen->lessonScrollContentView()->width());
        for (int i = 1; i < cards.size(); ++i)
            QCOMPARE(cards.at(i)->y(), cards.at(i - 1)->geometry().bottom() + 1);
    }

    void stripDayLoadsItAndCountsFollow()
    {
        const QDate tomorrow = today().addDays(1);
        // Button 1 of the strip is tomorrow.
        QTest::mouseClick(m_screen->dateView()->clickButton(1), Qt::LeftButton);
        QCOMPARE(m_screen->dateTextField()->text(), tomorrow.toString(QStringLiteral("yyyy-MM-dd")));
        waitForDay(tomorrow);
        // The seven counts 0.8 s later, always from today.
        QTRY_COMPARE(m_fixture.sent(kLessonsPath).size(), 8);
        // The counts always start from today, so today is asked once and tomorrow twice.
        QCOMPARE(queriesFor(today()), 1);
        QCOMPARE(m_screen->dateView()->currentIndex(), qint64(1));

        // An empty day shows the placeholder.
        rest().clearRequests();
        // Day 3 of the strip has no lessons in the seed.
        QTest::mouseClick(m_screen->dateView()->clickButton(3), Qt::LeftButton);
        QTRY_VERIFY(!m_screen->lessonScrollPlaceholderView()->isHidden());
        QVERIFY(m_screen->lessonSections().isEmpty());
        QVERIFY(m_screen->lessonScrollPlaceholderView()->isVisible());
        // Even an empty day sends the seven counts.
        QTRY_COMPARE(m_fixture.sent(kLessonsPath).size(), 8); // the counts again
    }

    void pickedDayMarksTheStripOnlyWhenInIt()
    {
        const QDate inStrip = today().addDays(2);
        // Called the same way the month picker's delegate would call it.
        m_screen->dateSelectChanged(inStrip.startOfDay());
        QCOMPARE(m_screen->dateTextField()->text(), inStrip.toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(m_screen->dateView()->currentIndex(), qint64(2));
        waitForDay(inStrip);

        rest().clearRequests();
        const QDate outside = today().addDays(-1);
        m_screen->dateSelectChanged(outside.startOfDay());
        // A day outside the strip leaves no strip day marked: index -1.
        QCOMPARE(m_screen->dateView()->currentIndex(), qint64(-1));
        waitForDay(outside);
        // No counts for a picked day: past the delay the counts would follow, nothing went out.
        QVERIFY(hvtest::waitPastTimers(KTLessonViewController::kDateCountsDelayMs));
        QTRY_VERIFY(hvtest::restIdle());
        // Only the picked day's load went out.
        QCOMPARE(m_fixture.sent(kLessonsPath).size(), 1);
    }

    void monthPickerOpensAtTheDateAndItsChoiceLoads()
    {
        KTDatePickerViewController *picker = KTDatePickerViewController::sharedInstance();
        // A day chosen in the strip is the picker's chosen day too.
        QTest::mouseClick(m_screen->dateView()->clickButton(2), Qt::LeftButton);
        // A strip click moves the shared picker's selection to the same day.
        QCOMPARE(picker->selectedDate(), today().addDays(2).startOfDay());

        QTest::mouseClick(m_screen->dateButton(), Qt::LeftButton);
        QTRY_VERIFY(picker->isPopoverShown());
        QCOMPARE(picker->delegate(), static_cast<KTDatePickerViewControllerDelegate *>(m_screen));
        // The first day of the shown month that is not in the strip.
        const QList<std::shared_ptr<KTDatePickerModel>> cells = picker->pageDayArray();
        int chosen = -1;
        for (int i = 0; i < cells.size() && chosen < 0; ++i) {
            const QDate day = cells.at(i)->date().date();
            // The first enabled cell before today or after today + 6, the last day of the strip.
            if (cells.at(i)->enable() && (day < today() || day > today().addDays(6)))
                chosen = i;
        }
        QVERIFY(chosen >= 0);
        const QDate day = cells.at(chosen)->date().date();
        rest().clearRequests();
        // Goes through the picker's selection path directly instead of a mouse click.
        picker->didSelectItemsAtIndexPaths({chosen});
        QCOMPARE(m_screen->dateTextField()->text(), day.toString(QStringLiteral("yyyy-MM-dd")));
        // The picked day lies outside the strip, so no strip day stays marked.
        QCOMPARE(m_screen->dateView()->currentIndex(), qint64(-1));
        // (The picker asks for its own lesson dots on the same path.)
        waitForDay(day);
        picker->closePopover();
        QTRY_VERIFY(!picker->isPopoverShown());
    }

    void shownAgainReloadsTheDayInTheDateField()
    {
        const QDate tomorrow = today().addDays(1);
        m_screen->dateSelectChanged(tomorrow.startOfDay());
        waitForDay(tomorrow);
        // Kept so the rebuilt cards can be told apart from these.
        const QList<KTLessonSectionView *> before = m_screen->lessonSections();

        m_screen->e__toDetect();
        QTRY_VERIFY(!stack()->isAnimating());
        QVERIFY(!m_screen->isAppeared());
        // Day counts still due from an earlier strip click would ask for tomorrow's window too.
        QTRY_VERIFY(!m_screen->dayChoice()->isCountsRequestPending());
        QTRY_VERIFY(hvtest::restIdle());
        rest().clearRequests();
        // A nickname changed meanwhile (in the personal centre) shows on return.
        KTUserModel::sharedInstance().setNickname(QStringLiteral("Renamed"));
        stack()->popViewController();
        QTRY_VERIFY(m_screen->isAppeared());
        QCOMPARE(m_screen->userNameTextField()->text(), QStringLiteral("Renamed"));
        KTUserModel::sharedInstance().setNickname(m_fixture.school->student().nickname);
        // Showing again reloads the day in the date field, tomorrow, and does not fall back to
        // today.
        QTRY_COMPARE(queriesFor(tomorrow), 1);
        QCOMPARE(queriesFor(today()), 0);
        waitForDay(tomorrow);
        // New card objects show that the cards were built from the new reply.
        QTRY_VERIFY(m_screen->lessonSections() != before); // rebuilt from the new reply
    }

    void refreshTurnsUntilTheCardsAreBuilt()
    {
        // A 300 ms delay keeps the load pending while all three clicks land.
        rest().setResponseHook([](const fake::HttpRequest &req, fake::HttpResponse &resp) {
            if (req.path.startsWith(QLatin1String("/lesson/")))
                resp.delayMs = 300;
        });
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(m_screen->refreshButton(), Qt::LeftButton);
        // Each click adds one turn; all of them stop once the cards are built.
        QCOMPARE(m_screen->refreshButton()->turningAnimationCount(), 3);
        QTRY_VERIFY(!m_screen->loader()->isLoading());
        QCOMPARE(m_screen->refreshButton()->turningAnimationCount(), 0);
        QCOMPARE(m_screen->lessonSections().size(), 6);
    }

    void aFailedLoadStopsTheTurningAndSaysSo_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("refused") << true;
        QTest::newRow("no answer") << false;
    }
    void aFailedLoadStopsTheTurningAndSaysSo()
    {
        QFETCH(bool, refused);
        QWidget *host = m_window->mainViewController()->view();
        // Leftover toasts are removed so that exactly one new toast can be counted.
        qDeleteAll(host->findChildren<QWidget *>(QStringLiteral("KTToast")));
        const QList<qint64> shown = cardIds();
        // Refused: the server answers with its own message. No answer: the connection is hung up.
        rest().setResponseHook([refused](const fake::HttpRequest &req, fake::HttpResponse &resp) {
            if (!req.path.startsWith(QLatin1String("/lesson/")))
                return;
            if (refused)
                SchoolFixture::refuse(resp, QStringLiteral("Service busy"));
            else
                resp.hangUp = true;
        });
        // In the no-answer row reachability is overridden to false, and the toast then reads the
        // localized NETWORK_ABNORMAL.
        KTReachability::sharedInstance().setOverride(refused);
        m_screen->refreshLesson();
        QVERIFY(m_screen->refreshButton()->isTurning());
        QTRY_VERIFY(!m_screen->refreshButton()->isTurning());
        const QList<QWidget *> toasts = host->findChildren<QWidget *>(QStringLiteral("KTToast"));
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first()->findChild<QLabel *>()->text(),
                 refused ? QStringLiteral("Service busy") : KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL")));
        // A failed reload keeps the cards that were shown.
        QCOMPARE(cardIds(), shown);
        qDeleteAll(toasts);
    }

    void languageSwitchRewritesEveryTextAtOnce_data()
    {
        QTest::addColumn<quint64>("language");
        QTest::addColumn<QString>("folder");
        // The number is the index of the language's button and the value stored in the
        // preferences. English runs last, leaving the language that initTestCase set.
        QTest::newRow("Japanese") << quint64(1) << "ja";
        QTest::newRow("Chinese") << quint64(0) << "zh-Hans";
        QTest::newRow("English") << quint64(2) << "en";
    }
    void languageSwitchRewritesEveryTextAtOnce()
    {
        QFETCH(quint64, language);
        QFETCH(QString, folder);
        const KTLessonList lessons = m_screen->lessonModelArray();
        const QList<KTLessonSectionView *> cardsBefore = m_screen->lessonSections();
        const QString weekdayBefore = m_screen->dateView()->chunkViewArray().at(1)->weekTextField()->text();
        // Started by hand, to show that the switch stops it.
        m_screen->refreshButton()->startTurning();

        KTLanguageSwitchView *languages = m_screen->languageSwitchView();
        QTest::mouseClick(languages->buttonArray().at(int(language)), Qt::LeftButton);

        // The choice is saved under "language" as the button's index.
        QCOMPARE(KTPreferences::sharedInstance().value(QStringLiteral("language")).toUInt(), uint(language));
        QCOMPARE(m_screen->titleTipTextField()->text(), textIn(folder, "MY_COURSE"));
        QCOMPARE(m_screen->lessonPlaceholderTextField()->text(), textIn(folder, "NO_LESSON_TIP"));
        QCOMPARE(m_screen->opitionTextField()->text(), textIn(folder, "FEEDBACK_OPITION"));
        QCOMPARE(m_screen->detectButton()->text(), textIn(folder, "DETECT"));
        QCOMPARE(m_screen->detectButton()->palette().color(QPalette::ButtonText), QColor(82, 82, 82));
        // The cards are made anew in the new language, for the same lessons; the turning stops.
        QCOMPARE(m_screen->lessonModelArray(), lessons);
        const QList<KTLessonSectionView *> cardsAfter = m_screen->lessonSections();
        QCOMPARE(cardsAfter.size(), lessons.size());
        for (KTLessonSectionView *card : cardsAfter)
            QVERIFY(!cardsBefore.contains(card));
        QVERIFY(!m_screen->refreshButton()->isTurning());
        if (language != 2)
            QVERIFY(m_screen->dateView()->chunkViewArray().at(1)->weekTextField()->text() != weekdayBefore);
    }

    void fontsFollowTheWindow()
    {
        const QSize start = m_window->mainWindow()->size();
        checkFonts();
        const int before = m_screen->userNameContainerView()->height();
        // The height limit follows the width: wider first, then higher.
        m_window->mainWindow()->resize(start.width() + 300, start.height());
        QTRY_VERIFY(m_window->mainWindow()->maximumHeight() > start.height() + 150);
        m_window->mainWindow()->resize(start.width() + 300, start.height() + 150);
        QTRY_VERIFY(m_screen->userNameContainerView()->height() > before);
        checkFonts();
        m_window->mainWindow()->resize(start);
        // Back at the first size, the pill returns to its first height.
        QTRY_COMPARE(m_screen->userNameContainerView()->height(), before);
        checkFonts();
        QCOMPARE(m_window->mainWindow()->size(), start);
    }

    void aCardEntersItsWindowWhileShown()
    {
        // A lesson that becomes enterable a moment from now.
        fake::Lesson &lesson = m_fixture.school->lessons().first();
        // Begins 902 s after m_now. The test expects the card not to be enterable at m_now and
        // enterable 3 s later.
        lesson.begin = m_now.addSecs(900 + 2);
        lesson.status = QStringLiteral("wait_class");
        const qint64 id = lesson.id;
        // A 50 ms interval makes the clock tick quickly enough for the QTRY waits.
        m_screen->setCardRefreshInterval(50);
        m_screen->refreshLesson();
        QTRY_VERIFY(!m_screen->loader()->isLoading() && cardOf(id));
        const QPointer<KTLessonSectionView> shown = cardOf(id);
        QVERIFY(!shown->lessonButton()->isEnabled());
        QVERIFY(m_screen->cardClock()->isTicking());

        // A tick that changes nothing touches no card.
        QSignalSpy touched(m_screen->cardClock(), &KTLessonCardClock::lessonsChanged);
        // A direct tick with the clock unchanged must emit nothing.
        m_screen->cardClock()->tick();
        QCOMPARE(touched.size(), 0);

        // The same card, not a rebuilt one, turns enterable, and only that one is touched.
        const QDateTime started = m_now;
        // Moving the clock 3 s crosses the card's entry point.
        m_now = started.addSecs(3);
        QTRY_VERIFY(shown && shown->lessonButton()->isEnabled());
        QCOMPARE(touched.size(), 1);
        // The signal carries only the lessons whose state changed.
        const KTLessonList changed = touched.first().at(0).value<KTLessonList>();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first()->id(), id);
        // The clock and the interval are restored for the tests that follow.
        m_now = started;
        m_screen->setCardRefreshInterval(KTLessonViewController::kDefaultCardRefreshMs);
    }

    void theCardClockRestsWhileHiddenOrCovered()
    {
        KTMainWindow *window = m_window->mainWindow();
        QVERIFY(m_screen->cardClock()->isTicking());
        // Minimized, the screen is hidden and the clock stops.
        window->showMinimized();
        QTRY_VERIFY(!m_screen->cardClock()->isTicking());
        window->showNormal();
        QTRY_VERIFY(m_screen->cardClock()->isTicking());
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // Covered by a pushed screen, the clock also stops, and starts again once the screen is
        // shown.
        m_screen->e__toDetect();
        QTRY_VERIFY(!stack()->isAnimating());
        QVERIFY(!m_screen->cardClock()->isTicking());
        stack()->popViewController();
        QTRY_VERIFY(m_screen->isAppeared());
        QVERIFY(m_screen->cardClock()->isTicking());
    }

    void fastStripClicksSendOneBatchOfCounts()
    {
        // Counts each delivery of day counts.
        QSignalSpy counts(m_screen->loader(), &KTLessonLoader::dayCountsLoaded);
        for (int day = 1; day <= 3; ++day)
            QTest::mouseClick(m_screen->dateView()->clickButton(day), Qt::LeftButton);
        QCOMPARE(m_screen->dateTextField()->text(), today().addDays(3).toString(QStringLiteral("yyyy-MM-dd")));
        // The three clicks land before the counts' delay runs out, so one batch follows the last
        // one.
        QVERIFY(counts.wait(5000));
        QVERIFY(!m_screen->dayChoice()->isCountsRequestPending());
        // Each click loaded its day; the counts came once, one query for each day from today.
        for (int day = 0; day < 7; ++day)
            QCOMPARE(queriesFor(today().addDays(day)), day >= 1 && day <= 3 ? 2 : 1);
        // Three day loads plus one batch of seven counts.
        QCOMPARE(m_fixture.sent(kLessonsPath).size(), 3 + 7);
        QCOMPARE(counts.size(), 1);
        waitForDay(today().addDays(3));
        QCOMPARE(m_screen->dateView()->currentIndex(), qint64(3));
    }

    void oneScreenPerPress()
    {
        waitForDay(today());
        KTLessonSectionView *finished = cardOf(kLessonFinished);
        QVERIFY(finished);
        // A double click: press, release, press of the double click, release.
        QTest::mouseClick(finished->lessonButton(), Qt::LeftButton);
        QTest::mouseDClick(finished->lessonButton(), Qt::LeftButton);
        QTest::mouseRelease(finished->lessonButton(), Qt::LeftButton);
        // Clicks while the slide runs.
        QVERIFY(stack()->isAnimating());
        // Presses during the slide, on the card and on the personal button, must push nothing
        // more.
        QTest::mouseClick(finished->lessonButton(), Qt::LeftButton);
        QTest::mouseClick(m_screen->view()->findChild<QPushButton *>(QStringLiteral("personalButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(!stack()->isAnimating());
        // Only one screen is pushed above the timetable.
        QCOMPARE(stack()->viewControllers().size(), 2);
        auto *playback = qobject_cast<KTPendingScreenViewController *>(stack()->topViewController());
        QVERIFY(playback);
        QCOMPARE(playback->screenName(), QStringLiteral("KTPlayBackViewController"));
    }

    void cardButtonsAndHeaderRoute()
    {
        waitForDay(today());
        KTLessonSectionView *finished = cardOf(kLessonFinished);
        QVERIFY(finished);
        QTest::mouseClick(finished->lessonButton(), Qt::LeftButton);
        QTRY_COMPARE(stack()->viewControllers().size(), 2);
        auto *playback = qobject_cast<KTPendingScreenViewController *>(stack()->topViewController());
        QVERIFY(playback);
        QCOMPARE(playback->screenName(), QStringLiteral("KTPlayBackViewController"));
        QCOMPARE(playback->lessonModel(), finished->model());
        QTRY_VERIFY(!stack()->isAnimating());
        stack()->popViewController();
        QTRY_VERIFY(m_screen->isAppeared());
        QTRY_VERIFY(!stack()->isAnimating());

        // Both the detect button and its click area lead to the detect screen.
        const QList<std::pair<QString, QString>> header{{"personalButton", "KTPersonalViewController"},
                                                        {"detectButton", "KTDetectViewController"},
                                                        {"detectClickArea", "KTDetectViewController"},
                                                        {"opitionButton", "KTFbOpitionViewController"}};
        for (const auto &[button, screen] : header) {
            auto *widget = m_screen->view()->findChild<QPushButton *>(button);
            QVERIFY2(widget, qPrintable(button));
            QTest::mouseClick(widget, Qt::LeftButton);
            QTRY_COMPARE(stack()->viewControllers().size(), 2);
            KTBaseViewController *top = stack()->topViewController();
            auto *pending = qobject_cast<KTPendingScreenViewController *>(top);
            QCOMPARE(pending ? pending->screenName() : QString::fromLatin1(top->metaObject()->className()), screen);
            QTRY_VERIFY(!stack()->isAnimating());
            stack()->popViewController();
            QTRY_VERIFY(m_screen->isAppeared());
            // A press during the slide back opens nothing.
            QTRY_VERIFY(!stack()->isAnimating());
        }
    }

    // While a lesson's stream is asked whether it is live (which holds every other press), the
    // pressed card shows that the lesson is being opened: the spinner turns over its cover and
    // the pointer is busy over it. A card rebuilt meanwhile shows it too; the answer ends it.
    void theCardBeingOpenedShowsIt()
    {
        waitForDay(today());
        // Delays the stream's answer 1.5 s, so the check is still pending while the card is
        // examined.
        m_fixture.school->hls().setResponseHook([](const fake::HttpRequest &, fake::HttpResponse &reply) {
            reply.delayMs = 1500;
        });
        KTLessonSectionView *card = cardOf(kLessonRunningStream);
        QVERIFY(card);
        QVERIFY(!card->isOpening());
        QTest::mouseClick(card->lessonButton(), Qt::LeftButton);
        // The probe starts on the press itself.
        QVERIFY(m_screen->router()->isProbePending());
        // Returns the ids of the cards marked as opening; -1 stands for a card marked as opening
        // without a turning spinner or a busy pointer.
        const auto opening = [this] {
            QList<qint64> ids;
            for (KTLessonSectionView *each : m_screen->lessonSections()) {
                if (each->isOpening()) {
                    ids << each->model()->id();
                    if (!each->openingSpinner()->isVisible() || !each->openingSpinner()->isAnimating()
                        || each->cursor().shape() != Qt::BusyCursor)
                        return QList<qint64>{-1};
                }
            }
            return ids;
        };
        QCOMPARE(opening(), QList<qint64>{kLessonRunningStream});
        // Rebuilds the cards while the probe is still pending.
        m_screen->p__setLessons();
        // A new card object, which must take up the opening state.
        QVERIFY(cardOf(kLessonRunningStream) != card);
        QCOMPARE(opening(), QList<qint64>{kLessonRunningStream});
        QTRY_VERIFY(!m_screen->router()->isProbePending());
        QCOMPARE(opening(), QList<qint64>{});
        // With the answer in, the pointer goes back to the arrow.
        QCOMPARE(cardOf(kLessonRunningStream)->cursor().shape(), Qt::ArrowCursor);
        // The answer then pushes the lesson's screen.
        QTRY_COMPARE(stack()->viewControllers().size(), 2);
        QTRY_VERIFY(!stack()->isAnimating());
    }

    void courseOverToast()
    {
        QWidget *host = m_window->mainViewController()->view();
        qDeleteAll(host->findChildren<QWidget *>(QStringLiteral("KTToast")));
        // Called as the meeting delegate would call it when a lesson is over.
        m_screen->toastShowCourseOver();
        const QList<QWidget *> toasts = host->findChildren<QWidget *>(QStringLiteral("KTToast"));
        QCOMPARE(toasts.size(), 1);
        // Exactly one toast, showing the localized COURSE_OVER text.
        QCOMPARE(toasts.first()->findChild<QLabel *>()->text(), KTLocalizedString(QStringLiteral("COURSE_OVER")));
        qDeleteAll(toasts);
    }
};

HV_TEST_MAIN(TestTimetable)
#include "tst_timetable.moc"
