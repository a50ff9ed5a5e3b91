/*
 * Exercises the lesson card widget on screen. Each test builds a lesson model with makeLesson and
 * wraps it in a Card, which parents the view to a 700-pixel host and attaches a RecordingDelegate.
 * The tests then check button texts, colours, enabled state, layout geometry and fonts. Clicks are
 * sent with QTest and read back from the delegate's presses list, where the tag tells which button
 * fired: 0 for the lesson button, 1 for homework and 2 for preview. Expected texts are looked up
 * with KTLocalizedString, so they follow the language chosen in initTestCase.
 */
#include "HvTest.h"
#include "shell/KTBundle.h"
#include "shell/KTLanguageManager.h"
#include "shell/views/KTRoundImageView.h"
#include "shell/views/KTRoundedButton.h"
#include "shell/views/KTRoundedView.h"
#include "timetable/KTLessonSectionView.h"
#include "timetable/KTLessonSectionViewDelegate.h"
#include "timetable/models/KTLessonModel.h"

#include <QLabel>
#include <memory>
#include <optional>

namespace {

// One delegate callback, holding the tag of the pressed button and the lesson model the card
// passed along, so tests can compare it with the model they built.
struct Press {
    int tag;
    std::shared_ptr<KTLessonModel> model;
};

// Records calls in arrival order and does nothing else, so a click on a disabled button shows up
// as an empty presses list.
class RecordingDelegate : public KTLessonSectionViewDelegate {
public:
    void sectionBtnType(int tag, std::shared_ptr<KTLessonModel> model) override { presses.append({tag, model}); }
    QList<Press> presses;
};

// Homework: finish status, or none. Preview: the `previewed` value of each material, or none.
std::shared_ptr<KTLessonModel> makeLesson(const QString &status, const QDateTime &begin, int recordings = 0,
                                          std::optional<qint64> homework = std::nullopt,
                                          std::optional<QList<qint64>> preview = std::nullopt)
{
    // Fixed id, name and teacher keep the expected texts predictable; the end time defaults to 45
    // minutes after begin.
    auto lesson = std::make_shared<KTLessonModel>();
    lesson->setId(7);
    lesson->setName(QStringLiteral("Fractions"));
    lesson->setTeacherName(QStringLiteral("Ms Ito"));
    lesson->setStatus(status);
    lesson->setBeginTime(begin);
    lesson->setEndTime(begin.addSecs(45 * 60));
    // Default-constructed recordings are enough, since only the list's size matters: a non-empty
    // list turns an ended lesson's button into PLAY_BACK instead of ENDED.
    QList<std::shared_ptr<KTPlayBackModel>> videos;
    for (int i = 0; i < recordings; ++i)
        videos.append(std::make_shared<KTPlayBackModel>());
    lesson->setVideoList(videos);
    // With no homework value the lesson gets no homework model at all, which buttonSet expects to
    // hide the homework button.
    if (homework) {
        auto work = std::make_shared<KTHomeworkModel>();
        work->setFinishStatus(*homework);
        lesson->setHomeworkModel(work);
    }
    // An empty preview list still creates a preview model; previewButtonByState expects the button
    // to be visible and pale in that case.
    if (preview) {
        auto model = std::make_shared<KTPreviewModel>();
        QList<std::shared_ptr<KTPreviewItemModel>> items;
        for (qint64 previewed : *preview) {
            auto item = std::make_shared<KTPreviewItemModel>();
            item->setPreviewed(previewed);
            items.append(item);
        }
        model->setPreviewList(items);
        lesson->setPreviewModel(model);
    }
    return lesson;
}

// Reads the label's text colour from its palette under the WindowText role, which is where the
// card's colour expectations are checked.
QColor labelColor(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
}

// A card on screen in a host the size of a timetable list row.
struct Card {
    // A height of 90 matches one list row; geometry is set explicitly so sizes derived from height
    // (button height, fonts, timeline ends) have a known base.
    explicit Card(std::shared_ptr<KTLessonModel> lesson, uint style = KTLessonSectionView::Single, int height = 90)
    {
        host.resize(700, height);
        // The style passed here selects the timeline segment drawn on the card, as timelineByStyle
        // checks.
        view = KTBaseView::create<KTLessonSectionView>(lesson, style);
        view->setDelegate(&delegate);
        view->setParent(&host);
        view->setGeometry(0, 0, 700, height);
        view->show();
        host.show();
    }
    // Blocks until the host window is exposed; tests that check geometry, visibility or clicks
    // verify this first.
    bool exposed() { return QTest::qWaitForWindowExposed(&host); }
    QWidget host;
    KTLessonSectionView *view = nullptr;
    RecordingDelegate delegate;
};

} // namespace

// Each private slot is a test; a slot with a _data twin runs once for each row added there,
// reading the row's columns with QFETCH.
class TestLessonSectionView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Text expectations in the other tests assume English; textsFollowTheLanguage switches
        // away and switches back.
        KTLanguageManager::sharedInstance().setCurrentLanguage(KTLanguageManager::English);
    }

    // beginsIn is the number of seconds from now to the lesson start, and negative means it has
    // started. The 900/901 rows pin the boundary: at 900 s the button already reads COME_SOON and
    // is enabled, while one second more leaves it NOT_START and disabled. Status outranks time,
    // since in_class stays ENTER even two hours early, and an empty status past its start gives
    // COME_SOON.
    void lessonButtonByState_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("beginsIn");
        QTest::addColumn<int>("recordings");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("title");
        QTest::addColumn<bool>("enabled");

        // Red marks a joinable lesson, green a playback, grey an ended lesson with nothing to
        // play, and pale with green text a disabled, not-yet-open lesson.
        const QColor red(255, 90, 90), green(49, 204, 172), grey(189, 189, 189), pale(230, 245, 242);
        const QColor white(Qt::white);
        QTest::newRow("in class") << "in_class" << qint64(-600) << 0 << "ENTER" << red << white << true;
        QTest::newRow("in class, even before its time") << "in_class" << qint64(7200) << 0 << "ENTER" << red << white << true;
        QTest::newRow("over with a recording") << "over_class" << qint64(-7200) << 1 << "PLAY_BACK" << green << white << true;
        QTest::newRow("over without recordings") << "over_class" << qint64(-7200) << 0 << "ENDED" << grey << white << true;
        QTest::newRow("begins in 900 s") << "not_start" << qint64(900) << 0 << "COME_SOON" << red << white << true;
        QTest::newRow("begins in 901 s") << "not_start" << qint64(901) << 0 << "NOT_START" << pale << green << false;
        QTest::newRow("begun, not yet marked in class") << "" << qint64(-60) << 0 << "COME_SOON" << red << white << true;
        // Recordings only matter after class: a future lesson with two recordings still shows
        // NOT_START.
        QTest::newRow("tomorrow") << "not_start" << qint64(86400) << 2 << "NOT_START" << pale << green << false;
    }
    void lessonButtonByState()
    {
        QFETCH(QString, status);
        QFETCH(qint64, beginsIn);
        QFETCH(int, recordings);
        QFETCH(QString, key);
        QFETCH(QColor, fill);
        QFETCH(QColor, title);
        QFETCH(bool, enabled);

        // A fixed now keeps beginsIn exact; it is handed to refreshState instead of the clock, so
        // the 900-second boundary cannot drift while the test runs.
        const QDateTime now(QDate(2026, 5, 4), QTime(9, 0));
        auto lesson = makeLesson(status, now.addSecs(beginsIn), recordings);
        Card card(lesson);
        QVERIFY(card.exposed());
        // Applies the state for the injected time; everything below reads the button only after
        // this call.
        card.view->refreshState(now);

        KTRoundedButton *button = card.view->lessonButton();
        QCOMPARE(button->text(), KTLocalizedString(key));
        QVERIFY(button->text() != key); // the key has a text in every table
        QCOMPARE(button->backgroundColor(), fill);
        QCOMPARE(button->titleColor(), title);
        QCOMPARE(button->isEnabled(), enabled);

        // A disabled button must not reach the delegate; an enabled one reports tag 0 with the
        // very same shared_ptr that was passed in.
        QTest::mouseClick(button, Qt::LeftButton);
        if (enabled) {
            QCOMPARE(card.delegate.presses.size(), 1);
            QCOMPARE(card.delegate.presses.first().tag, 0);
            QCOMPARE(card.delegate.presses.first().model, lesson);
        } else {
            QVERIFY(card.delegate.presses.isEmpty());
        }
    }

    // Orange with white text appears only for a not_start lesson with at least one material whose
    // previewed value is 0. An all-opened list, an empty list or any other status gives pale with
    // orange text.
    void previewButtonByState_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QList<qint64>>("previewed");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("title");

        const QColor orange(255, 160, 0), pale(251, 241, 225);
        QTest::newRow("not started, one unopened") << "not_start" << QList<qint64>{1, 0} << orange << QColor(Qt::white);
        QTest::newRow("not started, all opened") << "not_start" << QList<qint64>{1, 1} << pale << orange;
        QTest::newRow("not started, empty list") << "not_start" << QList<qint64>{} << pale << orange;
        QTest::newRow("in class, unopened") << "in_class" << QList<qint64>{0} << pale << orange;
        QTest::newRow("over, unopened") << "over_class" << QList<qint64>{0} << pale << orange;
    }
    void previewButtonByState()
    {
        QFETCH(QString, status);
        QFETCH(QList<qint64>, previewed);
        QFETCH(QColor, fill);
        QFETCH(QColor, title);

        // Starts a day ahead and never calls refreshState, so the colours must already be right
        // straight after construction.
        auto lesson = makeLesson(status, QDateTime::currentDateTime().addDays(1), 0, std::nullopt, previewed);
        Card card(lesson);
        QVERIFY(card.exposed());
        KTRoundedButton *button = card.view->previewButton();
        QVERIFY(button->isVisible());
        QCOMPARE(button->text(), KTLocalizedString(QStringLiteral("PREVIEW")));
        QCOMPARE(button->backgroundColor(), fill);
        QCOMPARE(button->titleColor(), title);
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(card.delegate.presses.size(), 1);
        // Tag 2 identifies the preview button.
        QCOMPARE(card.delegate.presses.first().tag, 2);
        QCOMPARE(card.delegate.presses.first().model, lesson);
    }

    // Among these rows only finishStatus 2 gets the grey style; 1 and -1 both keep the green one.
    void homeworkButtonByState_data()
    {
        QTest::addColumn<qint64>("finishStatus");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("title");
        QTest::newRow("checked") << qint64(2) << QColor(235, 235, 235) << QColor(120, 120, 120);
        QTest::newRow("awaiting check") << qint64(1) << QColor(41, 217, 133) << QColor(Qt::white);
        QTest::newRow("not started") << qint64(-1) << QColor(41, 217, 133) << QColor(Qt::white);
    }
    void homeworkButtonByState()
    {
        QFETCH(qint64, finishStatus);
        QFETCH(QColor, fill);
        QFETCH(QColor, title);

        // The fourth argument is the finish status, which creates the homework model; recordings
        // stay at 0.
        auto lesson = makeLesson(QStringLiteral("over_class"), QDateTime::currentDateTime().addDays(-1), 0, finishStatus);
        Card card(lesson);
        QVERIFY(card.exposed());
        KTRoundedButton *button = card.view->homeworkButton();
        QVERIFY(button->isVisible());
        QCOMPARE(button->text(), KTLocalizedString(QStringLiteral("HOMEWORK")));
        QCOMPARE(button->backgroundColor(), fill);
        QCOMPARE(button->titleColor(), title);
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(card.delegate.presses.size(), 1);
        // Tag 1 identifies the homework button.
        QCOMPARE(card.delegate.presses.first().tag, 1);
    }

    // Which buttons show and where they sit: lesson 8 from the panel's right, the others 12 apart.
    void buttonSet_data()
    {
        QTest::addColumn<bool>("homework");
        QTest::addColumn<bool>("preview");
        QTest::newRow("lesson only") << false << false;
        QTest::newRow("preview only") << false << true;
        QTest::newRow("homework only") << true << false;
        QTest::newRow("homework and preview") << true << true;
    }
    void buttonSet()
    {
        QFETCH(bool, homework);
        QFETCH(bool, preview);
        // Finish status 0 and one unopened material are arbitrary values; only whether each model
        // exists decides which buttons show.
        auto lesson = makeLesson(QStringLiteral("in_class"), QDateTime::currentDateTime(), 0,
                                 homework ? std::optional<qint64>(0) : std::nullopt,
                                 preview ? std::optional<QList<qint64>>(QList<qint64>{0}) : std::nullopt);
        Card card(lesson);
        QVERIFY(card.exposed());
        QWidget *panel = card.view->containerView();
        QVERIFY(panel);
        KTRoundedButton *lessonButton = card.view->lessonButton();
        KTRoundedButton *homeworkButton = card.view->homeworkButton();
        KTRoundedButton *previewButton = card.view->previewButton();
        // The buttons sit inside the container panel, so every x and width below is in panel
        // coordinates.
        QCOMPARE(lessonButton->parentWidget(), panel);
        QVERIFY(lessonButton->isVisible());
        QCOMPARE(homeworkButton->isVisible(), homework);
        QCOMPARE(previewButton->isVisible(), preview);

        const auto rightEdge = [](const QWidget *w) { return w->x() + w->width(); };
        // For a 90-px card the panel is 66 px high, so the lesson button is 66 × 9 / 22 = 27 px
        // high. Preview sits 12 px left of the lesson button, and homework sits 12 px left of
        // preview, or of the lesson button when preview is hidden.
        QCOMPARE(rightEdge(lessonButton), panel->width() - 8);
        QCOMPARE(lessonButton->height(), qRound(panel->height() * 9.0 / 22.0));
        QVERIFY(qAbs(lessonButton->geometry().center().y() - panel->height() / 2) <= 1);
        if (preview)
            QCOMPARE(rightEdge(previewButton), lessonButton->x() - 12);
        if (homework)
            QCOMPARE(rightEdge(homeworkButton), (preview ? previewButton->x() : lessonButton->x()) - 12);
        // A radius of half the height makes both ends of the button fully round.
        QCOMPARE(lessonButton->cornerRadius(), lessonButton->height() / 2.0);
    }

    void contentTexts()
    {
        // Nothing here waits for exposure: texts, label colours and placeholder pixmaps must be
        // set as soon as the card is built.
        const QDateTime begin(QDate(2026, 5, 4), QTime(9, 30));
        auto lesson = makeLesson(QStringLiteral("not_start"), begin);
        // Sets the end explicitly so the expected zero-padded "begin - end" text does not depend
        // on makeLesson's 45-minute default.
        lesson->setEndTime(QDateTime(QDate(2026, 5, 4), QTime(10, 15)));
        Card card(lesson);
        QCOMPARE(card.view->dateTextField()->text(), QStringLiteral("09:30 - 10:15"));
        QCOMPARE(card.view->titleTextField()->text(), QStringLiteral("Fractions"));
        QCOMPARE(card.view->speakerNameTextField()->text(), QStringLiteral("Ms Ito"));
        QCOMPARE(labelColor(card.view->dateTextField()), QColor(82, 82, 82));
        QCOMPARE(labelColor(card.view->speakerNameTextField()), QColor(149, 149, 149));
        QVERIFY(card.view->coverImageView()->pixmap().isNull() == false); // the placeholder
        QVERIFY(card.view->speakerHeadImageView()->pixmap().isNull() == false);
    }

    // The line segments of consecutive cards join into one timeline.
    void timelineByStyle_data()
    {
        // Style is passed as a plain uint from 0 to 3. In a 90-px card the first card's line runs
        // from the middle (45) down, a middle card's spans the full height, and the last card's
        // runs from the top to the middle; a single card shows none.
        QTest::addColumn<uint>("style");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("bottom");
        QTest::newRow("single") << uint(0) << false << 0 << 0;
        QTest::newRow("first") << uint(1) << true << 45 << 90;
        QTest::newRow("middle") << uint(2) << true << 0 << 90;
        QTest::newRow("last") << uint(3) << true << 0 << 45;
    }
    void timelineByStyle()
    {
        QFETCH(uint, style);
        QFETCH(bool, visible);
        QFETCH(int, top);
        QFETCH(int, bottom);
        Card card(makeLesson(QStringLiteral("not_start"), QDateTime::currentDateTime().addDays(1)), style, 90);
        QVERIFY(card.exposed());
        QWidget *line = card.view->timelineView();
        QVERIFY(line);
        QCOMPARE(line->isVisible(), visible);
        if (visible) {
            QCOMPARE(line->x(), 8);
            QCOMPARE(line->width(), 1);
            QCOMPARE(line->y(), top);
            QCOMPARE(line->y() + line->height(), bottom);
        }
        // The 9-px circular tip shows for every style, centred at 45, the card's vertical middle,
        // where the line segments start or end.
        KTRoundedView *tip = card.view->tipView();
        QCOMPARE(tip->height(), 9);
        QCOMPARE(tip->width(), 9);
        QVERIFY(tip->isCircular());
        QVERIFY(qAbs(tip->geometry().center().y() - 45) <= 1);
        QVERIFY(tip->isVisible());
    }

    // Fonts follow the card's height, in whole pixels.
    void fontsScaleWithTheCard()
    {
        Card card(makeLesson(QStringLiteral("in_class"), QDateTime::currentDateTime(), 0, qint64(0), QList<qint64>{0}), 0, 90);
        QVERIFY(card.exposed());
        QCOMPARE(card.view->dateTextField()->font().pixelSize(), 14); // 0.15 × 90 = 13.5
        QVERIFY(card.view->dateTextField()->font().bold());
        // Host and view are both resized; the font update may arrive later, so QTRY_COMPARE polls
        // until it reaches 0.15 × 180 = 27.
        card.host.resize(700, 180);
        card.view->setGeometry(0, 0, 700, 180);
        QTRY_COMPARE(card.view->dateTextField()->font().pixelSize(), 27);
        // Title and speaker sizes follow the height of their own column, not the card's, so the
        // expected values are computed from the parent widget.
        QWidget *column = card.view->titleTextField()->parentWidget();
        QCOMPARE(card.view->titleTextField()->font().pixelSize(), qRound(0.26 * column->height()));
        QCOMPARE(card.view->speakerNameTextField()->font().pixelSize(), qRound(0.22 * column->height()));
        QWidget *panel = card.view->containerView();
        // The panel is 11/15 of the card height: 180 gives 132, so the button fonts are
        // qRound(0.14 × 132) = qRound(18.48) = 18.
        QCOMPARE(panel->height(), qRound(180 * 11.0 / 15.0));
        for (KTRoundedButton *button :
             {card.view->lessonButton(), card.view->homeworkButton(), card.view->previewButton()})
            QCOMPARE(button->font().pixelSize(), qRound(0.14 * panel->height()));
        // Rescaling keeps each button's state colours.
        QCOMPARE(card.view->lessonButton()->titleColor(), QColor(Qt::white));
        QCOMPARE(card.view->previewButton()->backgroundColor(), QColor(251, 241, 225));
    }

    // A card shown before its lesson's 900 s window opens becomes enterable when its owner
    // refreshes it, without rebuilding the list.
    void refreshStateOpensTheWindow()
    {
        // Starts 1000 s ahead, 100 s outside the 900-second window; moving the injected time on by
        // 100 s lands exactly on the boundary, which lessonButtonByState shows as enabled.
        const QDateTime now = QDateTime::currentDateTime();
        auto lesson = makeLesson(QStringLiteral("not_start"), now.addSecs(1000));
        Card card(lesson);
        QVERIFY(card.exposed());
        card.view->refreshState(now);
        QVERIFY(!card.view->lessonButton()->isEnabled());
        QTest::mouseClick(card.view->lessonButton(), Qt::LeftButton);
        QVERIFY(card.delegate.presses.isEmpty());

        card.view->refreshState(now.addSecs(100));
        QVERIFY(card.view->lessonButton()->isEnabled());
        QCOMPARE(card.view->lessonButton()->text(), KTLocalizedString(QStringLiteral("COME_SOON")));
        QCOMPARE(card.view->lessonButton()->backgroundColor(), QColor(255, 90, 90));
        QTest::mouseClick(card.view->lessonButton(), Qt::LeftButton);
        QCOMPARE(card.delegate.presses.size(), 1);
        QCOMPARE(card.delegate.presses.first().tag, 0);
    }

    // A null delegate set after construction must silence clicks, so the recorder still holds no
    // presses after the lesson and homework buttons are clicked.
    void withoutDelegateNothingHappens()
    {
        Card card(makeLesson(QStringLiteral("in_class"), QDateTime::currentDateTime(), 0, qint64(0)));
        QVERIFY(card.exposed());
        card.view->setDelegate(nullptr);
        QTest::mouseClick(card.view->lessonButton(), Qt::LeftButton);
        QTest::mouseClick(card.view->homeworkButton(), Qt::LeftButton);
        QVERIFY(card.delegate.presses.isEmpty());
    }

    void textsFollowTheLanguage()
    {
        // The language is set before the card is built because the text is read straight after
        // construction; English is restored afterwards for the tests that follow.
        KTLanguageManager::sharedInstance().setCurrentLanguage(KTLanguageManager::SimplifiedChinese);
        Card card(makeLesson(QStringLiteral("in_class"), QDateTime::currentDateTime()));
        QCOMPARE(card.view->lessonButton()->text(), QStringLiteral("进入教室"));
        KTLanguageManager::sharedInstance().setCurrentLanguage(KTLanguageManager::English);
    }
};

// Hands the test class to the entry macro from HvTest.h; the moc include below supplies the
// Q_OBJECT code for a class declared in this .cpp file.
HV_TEST_MAIN(TestLessonSectionView)
#include "tst_lessonsectionview.moc"
