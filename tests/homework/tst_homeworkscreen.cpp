/*
 * Drives the homework answering screen through Qt Test against a fake school server and checks
 * what the student sees and what reaches the server. Every test opens a screen through open or
 * openAndWait, which push it onto the host window's stack. It then works the screen through its
 * buttons, serial buttons and posted notifications. Afterwards it checks the screen's labels, the
 * toasts the host recorded, and the requests the fake REST server received or stored. The fixture
 * f and the host m_host are shared by all tests. init puts them back to a known state before each
 * test, and cleanup releases any requests a test left held.
 */
#include "../materials/MaterialsFixture.h"
#include "HomeworkFixture.h"
#include "ShownText.h"

#include "homework/KTHomeworkViewController.h"
#include "homework/KTWorkRankViewController.h"
#include "homework/KTWorkSerialButton.h"
#include "platform/KTNotificationCenter.h"
#include "platform/KTReachability.h"
#include "question/KTQAnswerContainerView.h"
#include "question/KTQAnswerTextFileld.h"
#include "question/KTQAttachedView.h"
#include "question/KTRecordViewController.h"
#include "question/KTWorkQuestionView.h"
#include "shell/KTBundle.h"
#include "shell/KTLanguageManager.h"
#include "shell/KTUserModel.h"

#include <QJsonArray>
#include <QScopeGuard>

using namespace fake::seed;

namespace {

// Edits every object of the list `key` of `object`.
void editEach(QJsonObject &object, const QString &key, const std::function<void(QJsonObject &)> &edit)
{
    // QJsonObject::value returns a copy, so the list is edited on its own and written back at the
    // end; a missing key gives an empty array, and the insert below then adds that key with an
    // empty list.
    QJsonArray list = object.value(key).toArray();
    // QJsonValueRef writes straight into list, which is why the loop variable is not a plain
    // QJsonValue.
    for (QJsonValueRef value : list) {
        // toObject also returns a copy, so the edited entry has to be assigned back to value below
        // or the edit would be lost.
        QJsonObject entry = value.toObject();
        edit(entry);
        value = entry;
    }
    // Replaces the old array under key; without this the edits stay in the local copy only.
    object.insert(key, list);
}

// Labels under `root` that show a text (pictures left out).
QList<QLabel *> textLabels(const QWidget *root)
{
    // findChildren searches recursively by default, so labels nested in inner widgets are
    // included.
    QList<QLabel *> labels;
    for (QLabel *label : root->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            labels << label;
    return labels;
}

} // namespace

// The answering screen against the demo school: which question opens, the header, the number
// list, Submit following the shown question, saving through the screen, and the homework
// shapes the server may send.
class TestHomeworkScreen : public QObject {
    Q_OBJECT

    HomeworkFixture f;
    // Holds the navigation stack the screens are pushed onto and records the toasts shown over it;
    // tests read its depth to see whether a screen is gone.
    MainWindowHost m_host;

    // Returns right after pushing, before any question is shown; homeworkShapes needs this because
    // a homework with no question never gets a selected serial button to wait for.
    KTHomeworkViewController *open(const std::shared_ptr<KTHomeworkModel> &homework)
    {
        // makeScreen hands back a base pointer, which is cast here so the tests can reach the
        // screen's own accessors.
        auto *screen = static_cast<KTHomeworkViewController *>(KTHomeworkViewController::makeScreen(homework));
        m_host.push(screen);
        return screen;
    }

    // Opens and waits until the first question is shown (when there is one).
    KTHomeworkViewController *openAndWait(qint64 workId)
    {
        KTHomeworkViewController *screen = open(f.homework(workId));
        // QTRY_VERIFY returns from the function it sits in when it fails; the lambda gives it a
        // void function to return from, so this helper can still return a pointer, and QTest still
        // records the failure.
        [&] { QTRY_VERIFY(screen->btnSelectedSerial() && screen->questionView()); }();
        return screen;
    }

    // Option ids of the demo school are built from the work, question and option numbers: for work
    // 7, question 2 and option 3 this gives 700 + 20 + 3 = 723. The ids stay distinct only while n
    // and k are below 10.
    static QString oid(qint64 workId, int n, int k) { return QString::number(workId * 100 + n * 10 + k); }

    // Question 1's answer on its way (held back by the school), question 4's waiting its turn,
    // and the student leaves: composed as they stand, both still reach the school, in order.
    KTHomeworkViewController *submitTwoAndLeave(qint64 w, QPointer<KTHomeworkSaveFlow> *flow)
    {
        // The caller holds requests to the insert path beforehand, so question 1's insert stays on
        // its way while question 4's waits behind it.
        KTHomeworkViewController *screen = openAndWait(w);
        HomeworkFixture::submitChoiceThenFillIn(screen, w);
        *flow = screen->saveFlow();
        // The same lambda trick as in openAndWait. The flow must still be busy here, otherwise
        // leaving would not test saving after the screen is gone.
        [&] { QVERIFY(flow->data() && flow->data()->isBusy()); }();
        // Leaving while the flow is busy; the callers then wait for the screen to be destroyed and
        // for the flow to finish on its own.
        QTest::mouseClick(screen->btnBack(), Qt::LeftButton);
        return screen;
    }

private slots:
    void initTestCase()
    {
        // The fixture starts before the host, so the school exists before any screen can ask it
        // for data.
        QVERIFY(f.start());
        QVERIFY(m_host.start());
    }
    void cleanupTestCase() { m_host.stop(); }
    void init()
    {
        // Each test starts from the root screen with no toasts left over, so counts of toasts and
        // depth are the test's own.
        m_host.popToRoot();
        m_host.takeToasts();
        // Reseeding with the current time gives every test the same demo homework, undoing any
        // edits to seeded records made by earlier tests.
        f.school->reseed(QDateTime::currentDateTime());
        f.rest().clearRequests();
        // An empty hook removes any delay, hang-up or refusal an earlier test installed.
        f.rest().setResponseHook({});
        f.rest().acceptRequestsTo();
    }
    // A test that stopped half-way leaves nothing held for the next one.
    void cleanup() { f.rest().releaseHeld(); }

    void opensOnTheFirstUnansweredQuestion()
    {
        // In this seeded homework questions 1 and 4 already have saved answers, so the first
        // unanswered question is 2.
        KTHomeworkViewController *screen = openAndWait(kWorkNotCompleted);
        // Questions 1 and 4 are saved.
        QCOMPARE(screen->btnSelectedSerial()->serialNum(), 2);
        // Five questions give five serial buttons, stacked 42 pixels apart at 120 by 30, which
        // leaves 12 pixels between them; for example the fourth sits at y = 3 * 42 = 126.
        QCOMPARE(screen->arrSerailList().size(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(screen->arrSerailList().at(i)->y(), 42 * i);
            QCOMPARE(screen->arrSerailList().at(i)->size(), QSize(120, 30));
        }
        // The list is exactly as tall as the five 42-pixel rows: 5 * 42 = 210.
        QCOMPARE(screen->viewQList()->height(), 5 * 42);
        QCOMPARE(screen->txtTitle()->text(), f.homework(kWorkNotCompleted)->title());
        QCOMPARE(screen->txtFinishStatus()->text(), KTLocalizedString(QStringLiteral("NOTCOMPLETED")));
        // The two saved answers, out of the five questions shown next to it.
        QCOMPARE(screen->txtQFinishCount()->text(), QStringLiteral("2"));
        QCOMPARE(screen->txtQCount()->text(), QStringLiteral("/5"));
        QVERIFY(screen->btnSubmit()->isVisible());
        // Submit is shown for an unanswered question but stays off until an answer is composed.
        QVERIFY(!screen->btnSubmit()->isEnabled());
        QVERIFY(!screen->btnPrev()->isVisible());
        // Index 1 is question 2, the one opened.
        QVERIFY(screen->arrSerailList().at(1)->bSelected());
        // The question page refers to the same serial button the screen has selected.
        QCOMPARE(screen->questionView()->btnSelected(), screen->btnSelectedSerial());
    }

    void browsingASavedQuestion()
    {
        // In this homework every question is saved, so the screen browses instead of answering.
        KTHomeworkViewController *screen = openAndWait(kWorkAwaitingCheck);
        // Every question is saved: the first opens, in browsing mode.
        QCOMPARE(screen->btnSelectedSerial()->serialNum(), 1);
        QVERIFY(!screen->btnSubmit()->isVisible());
        // Previous is shown but off on the first question, since there is none before it.
        QVERIFY(screen->btnPrev()->isVisible() && !screen->btnPrev()->isEnabled());
        QVERIFY(screen->btnNext()->isVisible() && screen->btnNext()->isEnabled());
        QTest::mouseClick(screen->btnNext(), Qt::LeftButton);
        QCOMPARE(screen->btnSelectedSerial()->serialNum(), 2);
        // Jumping straight to the last question: Next turns off there, and Previous on.
        screen->loadSerialQuestionView(screen->arrSerailList().last());
        QVERIFY(screen->btnPrev()->isEnabled());
        QVERIFY(!screen->btnNext()->isEnabled());
        // Question 2, selected a moment ago, loses its mark once another question is loaded.
        QVERIFY(!screen->arrSerailList().at(1)->bSelected());
    }

    void checkedHomeworkShowsItsResult()
    {
        KTHomeworkViewController *screen = openAndWait(kWorkChecked);
        // The result sheet is presented on its own after opening, so the test waits for it.
        QTRY_VERIFY(!m_host.stack()->presentedViewControllers().empty());
        auto *sheet = qobject_cast<KTWorkRankViewController *>(m_host.stack()->presentedViewControllers().front());
        QVERIFY(sheet);
        // The number of right answers in the seeded checked homework.
        QCOMPARE(sheet->txtCorrectCount()->text(), QStringLiteral("3"));
        QCOMPARE(screen->btnSelectedSerial()->serialNum(), 1);
        // Asking for the details dismisses the sheet and leaves the question screen underneath.
        sheet->clickDetail();
        QTRY_VERIFY(m_host.stack()->presentedViewControllers().empty());
    }

    void submitFollowsTheShownQuestion()
    {
        KTHomeworkViewController *screen = openAndWait(kWorkNotStarted);
        KTWorkSerialButton *first = screen->btnSelectedSerial();
        QCOMPARE(first->serialNum(), 1);
        // Composing an answer directly on the button; updateBtnSubmitStatus is then told the ids
        // so Submit can follow them.
        first->setArrOpitionsId({oid(kWorkNotStarted, 1, 1)});
        screen->updateBtnSubmitStatus(first->arrOpitionsId());
        QVERIFY(screen->btnSubmit()->isEnabled());
        // The next question has no answer yet: Submit is off there, and on again back here.
        screen->loadSerialQuestionView(screen->arrSerailList().at(3));
        QVERIFY(!screen->btnSubmit()->isEnabled());
        screen->loadSerialQuestionView(first);
        // The answer is set again before asking the screen to re-evaluate Submit for question 1.
        first->setArrOpitionsId({oid(kWorkNotStarted, 1, 1)});
        screen->updateBtnSubmitStatus(first->arrOpitionsId());
        QVERIFY(screen->btnSubmit()->isEnabled());
    }

    void savingAChoiceThroughTheScreen()
    {
        KTHomeworkViewController *screen = openAndWait(kWorkNotStarted);
        KTWorkSerialButton *first = screen->btnSelectedSerial();
        first->setArrOpitionsId({oid(kWorkNotStarted, 1, 1)});
        screen->updateBtnSubmitStatus(first->arrOpitionsId());
        // Two quick presses send one answer.
        QTest::mouseClick(screen->btnSubmit(), Qt::LeftButton);
        QTest::mouseClick(screen->btnSubmit(), Qt::LeftButton);
        // Submit turns off as soon as the first press is handled.
        QVERIFY(!screen->btnSubmit()->isEnabled());
        // bSubmited turns true only after the reply, so the test waits for it.
        QTRY_VERIFY(first->bSubmited());
        QTRY_VERIFY(!screen->saveFlow()->isBusy());
        // Proof that the second press sent nothing.
        QCOMPARE(f.sent(kAnswerInsertPath).size(), 1);
        // Option 1 of question 1 is the right one in the demo school.
        QVERIFY(first->bRight());
        QCOMPARE(screen->txtQFinishCount()->text(), QStringLiteral("1"));
        // One question of five is saved, so the homework is still not completed.
        QCOMPARE(screen->txtFinishStatus()->text(), KTLocalizedString(QStringLiteral("NOTCOMPLETED")));
        // A saved question shows Next in place of Submit.
        QVERIFY(!screen->btnSubmit()->isVisible());
        QVERIFY(screen->btnNext()->isVisible());
        // A successful save shows no message.
        QVERIFY(m_host.toasts().isEmpty());
    }

    // The options of a multiple choice travel in the order the student clicked them, not in
    // the order listed; one clicked off and on again goes last, and a single one has no comma.
    void optionsTravelInTheOrderClicked_data()
    {
        QTest::addColumn<int>("serial");
        QTest::addColumn<QList<int>>("clicks"); // option numbers, from 1
        QTest::addColumn<QList<int>>("sent");
        QTest::newRow("one") << 2 << QList<int>{4} << QList<int>{4};
        QTest::newRow("not in the listed order") << 2 << QList<int>{3, 1, 4} << QList<int>{3, 1, 4};
        // Clicks 1, 3, 1, 2, 1 switch option 1 on, 3 on, 1 off, 2 on and 1 on again, which leaves
        // the order 3, 2, 1.
        QTest::newRow("clicked off and on again") << 2 << QList<int>{1, 3, 1, 2, 1} << QList<int>{3, 2, 1};
        // On a single choice the second click replaces the first, so only option 3 is sent.
        QTest::newRow("single choice, changed") << 1 << QList<int>{2, 3} << QList<int>{3};
    }
    void optionsTravelInTheOrderClicked()
    {
        QFETCH(int, serial);
        QFETCH(QList<int>, clicks);
        QFETCH(QList<int>, sent);
        KTHomeworkViewController *screen = openAndWait(kWorkNotStarted);
        // Serial numbers count from 1 and the list from 0.
        screen->loadSerialQuestionView(screen->arrSerailList().at(serial - 1));
        const auto rows = screen->questionView()->arrOpitionView();
        // Real mouse clicks on the option rows, so the order comes from the screen itself and not
        // from a list set by the test.
        for (int k : clicks)
            QTest::mouseClick(rows.at(k - 1), Qt::LeftButton);
        QTest::mouseClick(screen->btnSubmit(), Qt::LeftButton);
        // The save goes to the server before it is checked, so the test waits for exactly one
        // insert.
        QTRY_COMPARE(f.sent(kAnswerInsertPath).size(), 1);
        QStringList ids;
        for (int k : sent)
            ids << oid(kWorkNotStarted, serial, k);
        // The expected ids are joined with commas; the row "one" gives a single id with no comma.
        QCOMPARE(SchoolFixture::body(f.sent(kAnswerInsertPath).first()).value(QStringLiteral("optionIds")).toString(),
                 ids.join(QLatin1Char(',')));
        // Waiting for the flow to finish keeps its reply from reaching the next test.
        QTRY_VERIFY(!screen->saveFlow()->isBusy());
    }

    void theReplyBelongsToTheSavedQuestion()
    {
        KTHomeworkViewController *screen = openAndWait(kWorkNotStarted);
        KTWorkSerialButton *first = screen->btnSelectedSerial();
        // Option 2 of question 1 is not the right one, so its reply must mark question 1 wrong.
        first->setArrOpitionsId({oid(kWorkNotStarted, 1, 2)});
        screen->updateBtnSubmitStatus(first->arrOpitionsId());
        // The insert is answered late; meanwhile the student moves to question 4.
        f.rest().setResponseHook([](const fake::HttpRequest &req, fake::HttpResponse &resp) {
            if (req.path == kAnswerInsertPath)
                resp.delayMs = 300;
        });
        QTest::mouseClick(screen->btnSubmit(), Qt::LeftButton);
        KTWorkSerialButton *fourth = screen->arrSerailList().at(3);
        screen->loadSerialQuestionView(fourth);
        // QPointer turns null if the page is destroyed, which would make the comparison below
        // fail.
        QPointer<KTWorkQuestionView> page = screen->questionView();
        // Question 4 is composed but never submitted; the late reply may not touch it.
        fourth->setOpitionText(QStringLiteral("1"));
        QTRY_VERIFY(first->bSubmited());
        QTRY_VERIFY(!screen->saveFlow()->isBusy());
        // The wrong answer's result lands on question 1, not on the question being shown.
        QVERIFY(!first->bRight());
        QVERIFY(!fourth->bSubmited());
        // The late reply does not pull the screen back to question 1.
        QCOMPARE(screen->btnSelectedSerial(), fourth);
        QCOMPARE(screen->questionView(), page.data()); // the page the student works on stays
        // Question 4 is still unsaved, so Submit stays on its page.
        QVERIFY(screen->btnSubmit()->isVisible());
    }

    // The message names the question whatever made the save fail, being offline too.
    void aFailedSaveSaysSoAndKeepsTheAnswer_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("told");
        // A refusal from the service and a dropped connection are told with different messages,
        // and both name the question.
        QTest::newRow("refused by the service") << false << "HOMEWORK_SAVE_FAILED";
        QTest::newRow("the computer went offline") << true << "HOMEWORK_SAVE_FAILED_OFFLINE";
    }
    void aFailedSaveSaysSoAndKeepsTheAnswer()
    {
        QFETCH(bool, offline);
        QFETCH(QString, told);
        // The guard puts reachability back online on every exit from the test, including an early
        // return from a failed QVERIFY.
        auto online = qScopeGuard([] { KTReachability::sharedInstance().setOverride(true); });
        KTHomeworkViewController *screen = openAndWait(kWorkNotStarted);
        // Index 3 is question 4, the fill-in question.
        KTWorkSerialButton *fill = screen->arrSerailList().at(3);
        screen->loadSerialQuestionView(fill);
        fill->setOpitionText(QStringLiteral("12"));
        // Setting the text on the button alone does not update Submit; this notification makes the
        // screen look at the text again.
        KTNotificationCenter::defaultCenter().post(QStringLiteral("knotification_answertxtchanged"));
        QVERIFY(screen->btnSubmit()->isEnabled());
        if (offline)
            f.rest().setResponseHook([](const fake::HttpRequest &req, fake::HttpResponse &resp) {
                if (req.path == kAnswerInsertPath)
                    resp.hangUp = true;
            });
        else
            f.refuseRequests(kAnswerInsertPath, QStringLiteral("服务繁忙"));
        QTest::mouseClick(screen->btnSubmit(), Qt::LeftButton);
        // Online when Submit was pressed; the connection goes before the reply comes.
        if (offline)
            KTReachability::sharedInstance().setOverride(false);
        // The question number, 4, is filled into the message; the list holds one toast, so one
        // failure gives one message.
        QTRY_COMPARE(m_host.toasts(), QStringList{KTLocalizedString(told).arg(4)});
        QTRY_VERIFY(!screen->saveFlow()->isBusy());
        // The failed answer stays on the button, so the student can press Submit again without
        // typing it anew.
        QCOMPARE(fill->opitionText(), QStringLiteral("12"));
        QVERIFY(!fill->bSubmited());
        QVERIFY(screen->btnSubmit()->isVisible() && screen->btnSubmit()->isEnabled());
    }

    // Texts of the server are shown as they stand, in every label that shows one, and the
    // question page's boxes, measured as plain text, hold them whole.
    void serverTextShownAsItStands_data()
    {
        QTest::addColumn<QString>("text");
        // Tags, comparisons and entities would change or vanish if a label read them as rich text.
        QTest::newRow("tags and comparisons") << QStringLiteral("<h1>BIG</h1> a<b and c>d: 1/2 + 1/4 = ?");
        QTest::newRow("a comparison") << QStringLiteral("比较 a<b 和 c>d");
        QTest::newRow("entities") << QStringLiteral("<b>粗体</b> &amp; &lt;i&gt;");
        QTest::newRow("plain") << QStringLiteral("分数练习");
    }
    void serverTextShownAsItStands()
    {
        QFETCH(QString, text);
        // The nickname is a singleton shared by all tests, so the guard restores it on every exit.
        KTUserModel &user = KTUserModel::sharedInstance();
        const QString nickname = user.nickname();
        const auto restore = qScopeGuard([&] { user.setNickname(nickname); });
        user.setNickname(text);
        // A reference into the seeded record, so the edits reach what the school sends when the
        // homework is fetched.
        QJsonObject &record = f.seeded(kWorkChecked).record;
        record.insert(QStringLiteral("title"), text);
        editEach(record, QStringLiteral("qmsQuestionList"), [&](QJsonObject &question) {
            question.insert(QStringLiteral("description"), text);
            question.insert(QStringLiteral("analysis"), text);
            editEach(question, QStringLiteral("optionList"),
                     [&](QJsonObject &option) { option.insert(QStringLiteral("description"), text); });
            editEach(question, QStringLiteral("attachFileList"),
                     [&](QJsonObject &file) { file.insert(QStringLiteral("name"), text + QStringLiteral(".pdf")); });
        });
        // userWork is a copy; it is inserted back below, and userWorkList is replaced by a list
        // holding only this edited entry.
        QJsonObject work = record.value(QStringLiteral("userWork")).toObject();
        work.insert(QStringLiteral("comment"), text);
        work.insert(QStringLiteral("teacherName"), text);
        editEach(work, QStringLiteral("userCheckList"),
                 [&](QJsonObject &check) { check.insert(QStringLiteral("content"), text); });
        record.insert(QStringLiteral("userWork"), work);
        record.insert(QStringLiteral("userWorkList"), QJsonArray{work});

        KTHomeworkViewController *screen = openAndWait(kWorkChecked);
        QTRY_VERIFY(!m_host.stack()->presentedViewControllers().empty());
        auto *sheet = qobject_cast<KTWorkRankViewController *>(m_host.stack()->presentedViewControllers().front());
        QVERIFY(sheet);
        // The texts and formats are read while the sheet is still presented and compared after it
        // is dismissed, so the sheet is closed even when a comparison fails.
        QList<QPair<QString, Qt::TextFormat>> named;
        for (QLabel *label : {screen->txtTitle(), sheet->txtUserName(), sheet->txtTeacherName(), sheet->txtRemark()})
            named.append({label->text(), label->textFormat()});
        // Labels of both the screen and the sheet are gathered before the sheet goes away.
        const QList<QLabel *> all = textLabels(screen->view()) + textLabels(sheet->view());
        QStringList markup;
        for (QLabel *label : all)
            if (label->textFormat() != Qt::PlainText)
                markup << label->text();
        sheet->clickDetail();
        QTRY_VERIFY(m_host.stack()->presentedViewControllers().empty());
        for (const auto &[shownAs, format] : named) {
            QCOMPARE(shownAs, text);
            // shownText gives the text as a label in that format would show it; it must equal the
            // server's text.
            QCOMPARE(hvtest::shownText(shownAs, format), text);
        }
        // No label of the screen or the sheet reads its text as markup, whatever it shows.
        QCOMPARE(markup, QStringList());

        // The title, the options and the analysis of choices and fill-in; the title, the
        // teacher's comment and the attachments of the comprehensive question.
        const int expected[] = {5, 6, 4, 2, 4};
        // expected is indexed by serial number minus 1, so it holds one count for each of the five
        // questions.
        for (KTWorkSerialButton *button : screen->arrSerailList()) {
            screen->loadSerialQuestionView(button);
            KTWorkQuestionView *page = screen->questionView();
            QVERIFY(page);
            // Lays the page out at once, so the sizes and positions checked below are final.
            page->layoutNow();
            QCOMPARE(page->txtQInfo()->text(), QStringLiteral("%1: %2").arg(button->serialNum()).arg(text));
            int showing = 0;
            for (QLabel *label : textLabels(page)) {
                // Every label that shows a text on the question page must read it as plain text.
                QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->text()));
                if (!label->text().contains(text))
                    continue;
                ++showing;
                const QString where = QStringLiteral("question %1: %2").arg(button->serialNum()).arg(label->text());
                QCOMPARE(hvtest::shownText(label->text(), label->textFormat()), label->text());
                // A wrapping label needs the height its text takes at its current width; a
                // single-line label needs its size hint's height.
                const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
                QVERIFY2(needed <= label->height(), qPrintable(where));
                // The label must also sit wholly inside its parent, or part of its text would be
                // cut off.
                QVERIFY2(label->parentWidget()->rect().contains(label->geometry()), qPrintable(where));
            }
            QCOMPARE(showing, expected[button->serialNum() - 1]);
            for (const KTQAttachedView *chip : page->arrAttachedView())
                QCOMPARE(hvtest::shownText(chip->toolTip()), chip->name());
        }
    }

    // Submit pressed while another question's answer is on its way: the answer goes next.
    void submitWaitsForAnotherQuestionsSave()
    {
        KTHomeworkViewController *screen = openAndWait(kWorkNotStarted);
        KTWorkSerialButton *first = screen->btnSelectedSerial();
        first->setArrOpitionsId({oid(kWorkNotStarted, 1, 1)});
        screen->updateBtnSubmitStatus(first->arrOpitionsId());
        // Each insert is answered 300 ms late, which keeps the first save busy while the second is
        // pressed.
        f.rest().setResponseHook([](const fake::HttpRequest &req, fake::HttpResponse &resp) {
            if (req.path == kAnswerInsertPath)
                resp.delayMs = 300;
        });
        // Records how many inserts had already been served when each one arrived: {0, 1} means the
        // second came only after the first was answered.
        QList<int> insertsServedBefore; // when each insert came
        // The connection ends when this local object is destroyed, so the lambda can never run
        // with its captured locals gone.
        QObject context;
        connect(&f.rest(), &fake::HttpServer::requestReceived, &context, [&](const fake::HttpRequest &req) {
            if (req.path == kAnswerInsertPath)
                insertsServedBefore << f.rest().servedCountTo(kAnswerInsertPath);
        });
        QTest::mouseClick(screen->btnSubmit(), Qt::LeftButton);
        // The page of the answer on its way takes no other choice before the reply.
        QVERIFY(!screen->questionView()->isEnabled());
        // A click on option 2 while the page is disabled must not change the composed answer.
        QTest::mouseClick(screen->questionView()->arrOpitionView().at(1), Qt::LeftButton);
        QCOMPARE(first->arrOpitionsId(), QStringList{oid(kWorkNotStarted, 1, 1)});
        KTWorkSerialButton *fill = screen->arrSerailList().at(3);
        screen->loadSerialQuestionView(fill);
        // Another question's page stays usable while the first answer is on its way.
        QVERIFY(screen->questionView()->isEnabled());
        fill->setOpitionText(QStringLiteral("1"));
        KTNotificationCenter::defaultCenter().post(QStringLiteral("knotification_answertxtchanged"));
        QVERIFY(screen->btnSubmit()->isEnabled());
        // The first save still has no reply when question 4's Submit is pressed.
        QVERIFY(screen->saveFlow()->isBusy());
        QTest::mouseClick(screen->btnSubmit(), Qt::LeftButton);
        // It waits its turn, and may not be sent twice meanwhile; until then it may still change.
        QVERIFY(!screen->btnSubmit()->isEnabled());
        QVERIFY(screen->questionView()->isEnabled());
        // What the student writes while it waits is what goes.
        fill->setOpitionText(QStringLiteral("12"));
        KTNotificationCenter::defaultCenter().post(QStringLiteral("knotification_answertxtchanged"));
        // Editing the waiting answer does not turn Submit back on, so it is still sent only once.
        QVERIFY(!screen->btnSubmit()->isEnabled());

        QTRY_VERIFY(first->bSubmited() && fill->bSubmited());
        QTRY_VERIFY(!screen->saveFlow()->isBusy());
        const auto inserts = f.sent(kAnswerInsertPath);
        QCOMPARE(inserts.size(), 2);
        // Checks that the second insert waited for the first reply instead of being sent alongside
        // it.
        QCOMPARE(insertsServedBefore, (QList<int>{0, 1}));
        // Question ids are the work id times 10 plus the question number, here question 1.
        QCOMPARE(SchoolFixture::body(inserts.at(0)).value(QStringLiteral("questionId")).toInteger(), kWorkNotStarted * 10 + 1);
        const QJsonObject second = SchoolFixture::body(inserts.at(1));
        QCOMPARE(second.value(QStringLiteral("questionId")).toInteger(), kWorkNotStarted * 10 + 4);
        // The text written while it waited is what was sent, not the "1" present when Submit was
        // pressed.
        QCOMPARE(second.value(QStringLiteral("optionText")).toString(), QStringLiteral("12"));
        // Two questions are now saved.
        QCOMPARE(screen->txtQFinishCount()->text(), QStringLiteral("2"));
        QVERIFY(m_host.toasts().isEmpty());
        QVERIFY(!screen->btnSubmit()->isVisible());
    }

    // Submit pressed while the status of a homework answered in full is sent on opening: the
    // edited answer goes once the status has its reply.
    void submitWaitsForTheStatusSentOnOpening()
    {
        const qint64 w = kWorkAwaitingCheck;
        // Every question is answered but the service holds finish status 0, so opening sends the
        // status.
        f.seeded(w).record.insert(QStringLiteral("finishStatus"), 0);
        // Holding the status request keeps it on its way while the answer is edited and submitted.
        f.rest().holdRequestsTo(kWorkStatusPath);
        // -1 stays if no update is ever received.
        int statusesServedBeforeUpdate = -1;
        QObject context;
        connect(&f.rest(), &fake::HttpServer::requestReceived, &context, [&](const fake::HttpRequest &req) {
            if (req.path == kAnswerUpdatePath)
                statusesServedBeforeUpdate = f.rest().servedCountTo(kWorkStatusPath);
        });
        KTHomeworkViewController *screen = openAndWait(w);
        // The status request has reached the server and is being held there.
        QTRY_COMPARE(f.rest().heldCount(kWorkStatusPath), 1);
        // Index 4 is question 5, the comprehensive question, which is already saved, so a change
        // goes as an update.
        KTWorkSerialButton *essay = screen->arrSerailList().at(4);
        screen->loadSerialQuestionView(essay);
        // Puts the saved answer into edit mode, so its text box can be written to.
        screen->questionView()->editComprehensiveAnswer();
        const QString edited = QStringLiteral("我又读了一遍，补充了笔记和感想。");
        screen->questionView()->viewComprehensiveAnswerContainer()->txtAnswer()->setPlainText(edited);
        // The button follows the text box as it is edited.
        QCOMPARE(essay->opitionText(), edited);
        QVERIFY(screen->btnSubmit()->isVisible() && screen->btnSubmit()->isEnabled());
        // The flow is busy because of the held status request, not because of an answer.
        QVERIFY(screen->saveFlow()->isBusy());
        QTest::mouseClick(screen->btnSubmit(), Qt::LeftButton);
        // Pressed, the update waits for the status reply and may not be sent twice meanwhile.
        QVERIFY(!screen->btnSubmit()->isEnabled());
        f.rest().releaseHeld(kWorkStatusPath);
        QTRY_COMPARE(f.sent(kAnswerUpdatePath).size(), 1);
        QTRY_VERIFY(!screen->saveFlow()->isBusy());
        // The update arrived only after one status request had been served.
        QCOMPARE(statusesServedBeforeUpdate, 1);
        QCOMPARE(SchoolFixture::body(f.sent(kAnswerUpdatePath).first()).value(QStringLiteral("content")).toString(), edited);
        // The edited text is what the school now stores for question 5.
        QCOMPARE(f.savedAnswer(w, w * 10 + 5).value(QStringLiteral("content")).toString(), edited);
        QVERIFY(m_host.toasts().isEmpty());
    }

    // Stored, but the homework could not be fetched again: a choice changed afterwards cannot
    // replace the stored one, and the student is told so; a comprehensive answer changed
    // afterwards is saved over it.
    void changedAnswerAfterAFailedRefresh_data()
    {
        QTest::addColumn<int>("serial");
        QTest::addColumn<bool>("kept");
        QTest::newRow("choice") << 2 << true;
        QTest::newRow("comprehensive") << 5 << false;
    }
    void changedAnswerAfterAFailedRefresh()
    {
        QFETCH(int, serial);
        QFETCH(bool, kept);
        const qint64 w = kWorkNotStarted;
        KTHomeworkViewController *screen = openAndWait(w);
        KTWorkSerialButton *button = screen->arrSerailList().at(serial - 1);
        screen->loadSerialQuestionView(button);
        // Composes the answer for a given round; a choice picks option `round`, a comprehensive
        // answer writes a text naming the round.
        const auto compose = [&](int round) {
            if (kept) {
                button->setArrOpitionsId({oid(w, serial, round)});
                screen->updateBtnSubmitStatus(button->arrOpitionsId());
            } else {
                button->setOpitionText(QStringLiteral("第%1次写下的回答，足够长。").arg(round));
                KTNotificationCenter::defaultCenter().post(QStringLiteral("knotification_answertxtchanged"));
            }
        };
        compose(1);
        // The insert succeeds but the homework cannot be fetched again afterwards, so the screen
        // cannot learn what the school stored.
        f.rest().setResponseHook([](const fake::HttpRequest &req, fake::HttpResponse &resp) {
            if (req.path == kHomeworkDetailPath)
                SchoolFixture::refuse(resp, QStringLiteral("服务繁忙"));
        });
        QTest::mouseClick(screen->btnSubmit(), Qt::LeftButton);
        // The refresh failure is told once.
        QTRY_COMPARE(m_host.toasts(), QStringList{KTLocalizedString(QStringLiteral("HOMEWORK_REFRESH_FAILED"))});
        // Taken away so the check after the second round sees only its own messages.
        m_host.takeToasts();
        QTRY_VERIFY(!screen->saveFlow()->isBusy());
        // From here the service answers again, so the second round runs against a working server.
        f.rest().setResponseHook({});

        compose(2);
        QVERIFY(screen->btnSubmit()->isEnabled());
        QTest::mouseClick(screen->btnSubmit(), Qt::LeftButton);
        QTRY_VERIFY(button->bSubmited());
        QTRY_VERIFY(!screen->saveFlow()->isBusy());
        // The second round sends no new insert: the answer is already stored.
        QCOMPARE(f.sent(kAnswerInsertPath).size(), 1);
        const QJsonObject saved = f.savedAnswer(w, w * 10 + serial);
        if (kept) {
            QCOMPARE(m_host.toasts(), QStringList{KTLocalizedString(QStringLiteral("HOMEWORK_ANSWER_KEPT"))});
            // The choice stays as stored in round 1, and no update is sent.
            QCOMPARE(saved.value(QStringLiteral("optionIds")).toString(), oid(w, serial, 1));
            QVERIFY(f.sent(kAnswerUpdatePath).isEmpty());
        } else {
            QVERIFY(m_host.toasts().isEmpty());
            QCOMPARE(f.sent(kAnswerUpdatePath).size(), 1);
            // The comprehensive answer from round 2 is saved over the stored one by an update.
            QCOMPARE(saved.value(QStringLiteral("content")).toString(), QStringLiteral("第2次写下的回答，足够长。"));
            // The button's answer model also takes the text that was saved.
            QCOMPARE(button->userAnswerModel()->content(), QStringLiteral("第2次写下的回答，足够长。"));
        }
    }

    // Every caption of the legend shows its whole text inside its column, in one size.
    void legendFitsInEveryLanguage_data()
    {
        QTest::addColumn<uint>("language");
        QTest::newRow("English") << uint(KTLanguageManager::English);
        QTest::newRow("Japanese") << uint(KTLanguageManager::Japanese);
        QTest::newRow("simplified Chinese") << uint(KTLanguageManager::SimplifiedChinese);
    }
    void legendFitsInEveryLanguage()
    {
        QFETCH(uint, language);
        KTLanguageManager &languages = KTLanguageManager::sharedInstance();
        // The language is a shared singleton, so it is saved and set back.
        const uint before = languages.currentLanguage();
        languages.setCurrentLanguage(language);
        KTHomeworkViewController *screen = openAndWait(kWorkNotCompleted);
        // Set back right after opening, before any check can return early from the test.
        languages.setCurrentLanguage(before);
        auto *panel = screen->view()->findChild<QWidget *>(QStringLiteral("sidePanel"));
        QVERIFY(panel);
        const auto caption = [panel](const char *name) { return panel->findChild<QLabel *>(QLatin1String(name)); };
        QLabel *left[] = {caption("correctCaption"), caption("errorCaption")};
        QLabel *right[] = {caption("notcheckedCaption"), caption("notcompletedCaption")};
        // All four captions must use the pixel size of the first one.
        const int pixels = left[0]->font().pixelSize();
        for (QLabel *label : {left[0], left[1], right[0], right[1]}) {
            QVERIFY(label && label->isVisible());
            QCOMPARE(label->font().pixelSize(), pixels);
            // A label at least as wide as its size hint shows its whole text.
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        }
        for (QLabel *label : left)
            QVERIFY2(label->geometry().right() < right[0]->x() - 5 - 6, qPrintable(label->text()));
        for (QLabel *label : right)
            QVERIFY2(label->geometry().right() < panel->width(), qPrintable(label->text()));
        // Languages whose captions fit keep the size of the layout.
        if (language != KTLanguageManager::English)
            QCOMPARE(pixels, 10);
    }

    // A homework answered in full whose finished status never reached the service gets it
    // when it is opened; any other sends nothing.
    void missingFinishedStatusIsSentOnOpening_data()
    {
        QTest::addColumn<qint64>("workId");
        // 0 means status lost, 1 awaiting the check, 2 checked; the partly answered row keeps 0
        // and still sends nothing.
        QTest::addColumn<int>("statusBefore"); // as the service holds it
        QTest::addColumn<bool>("sent");
        QTest::newRow("answered in full, status lost") << kWorkAwaitingCheck << 0 << true;
        QTest::newRow("answered in full, awaiting the check") << kWorkAwaitingCheck << 1 << false;
        QTest::newRow("checked") << kWorkChecked << 2 << false;
        QTest::newRow("partly answered") << kWorkNotCompleted << 0 << false;
    }
    void missingFinishedStatusIsSentOnOpening()
    {
        QFETCH(qint64, workId);
        QFETCH(int, statusBefore);
        QFETCH(bool, sent);
        f.seeded(workId).record.insert(QStringLiteral("finishStatus"), statusBefore);
        KTHomeworkViewController *screen = openAndWait(workId);
        // Waits until the fake server has no request in progress, so a late status request would
        // still be counted.
        QTRY_VERIFY(hvtest::restIdle());
        QTRY_VERIFY(!screen->saveFlow()->isBusy());
        const auto requests = f.sent(kWorkStatusPath);
        QCOMPARE(requests.size(), sent ? 1 : 0);
        if (!sent)
            return;
        // The status sent is 1, and the school stores it.
        QCOMPARE(SchoolFixture::body(requests.first()).value(QStringLiteral("status")).toInt(), 1);
        QCOMPARE(f.seeded(workId).record.value(QStringLiteral("finishStatus")).toInt(), 1);
        // The screen's label follows the new status.
        QTRY_COMPARE(screen->txtFinishStatus()->text(), KTLocalizedString(QStringLiteral("NOTCHECKED")));

        // Opened again, the homework is finished: nothing more is sent.
        m_host.popToRoot();
        openAndWait(workId);
        QTRY_VERIFY(hvtest::restIdle());
        // Still the one request from the first opening.
        QCOMPARE(f.sent(kWorkStatusPath).size(), 1);
    }

    void homeworkShapes_data()
    {
        QTest::addColumn<int>("listed");  // questions kept in the list
        QTest::addColumn<int>("count");   // questionCount
        QTest::addColumn<int>("buttons");
        // The number of buttons follows the question list, not questionCount: 2 listed with a
        // count of 5 gives 2 buttons.
        QTest::newRow("no question") << 0 << 0 << 0;
        QTest::newRow("count larger than the list") << 2 << 5 << 2;
        QTest::newRow("empty list, a count") << 0 << 3 << 0;
    }
    void homeworkShapes()
    {
        QFETCH(int, listed);
        QFETCH(int, count);
        QFETCH(int, buttons);
        // A copy, unlike the reference in other tests, so the seeded record stays as it was.
        QJsonObject record = f.seeded(kWorkNotStarted).record;
        QJsonArray list = record.value(QStringLiteral("qmsQuestionList")).toArray();
        while (list.size() > listed)
            list.removeLast();
        record.insert(QStringLiteral("qmsQuestionList"), list);
        record.insert(QStringLiteral("questionCount"), count);
        // The model is built straight from the edited JSON, without fetching it, so the screen
        // sees exactly this shape.
        KTHomeworkViewController *screen = open(KTJsonModel::sharedFromJson<KTHomeworkModel>(record));
        QCOMPARE(screen->arrSerailList().size(), buttons);
        // Waits past the delay before the first question is loaded, so a missing question would
        // already have shown its effect.
        QVERIFY(hvtest::waitPastTimers(KTHomeworkViewController::kFirstQuestionDelayMs));
        if (buttons == 0) {
            QVERIFY(!screen->btnSelectedSerial());
            // With no question the screen shows its empty label and no Submit or Next.
            QVERIFY(screen->emptyLabel() && screen->emptyLabel()->isVisible());
            QVERIFY(!screen->btnSubmit()->isVisible() && !screen->btnNext()->isVisible());
        } else {
            QCOMPARE(screen->btnSelectedSerial(), screen->arrSerailList().first());
            // The last listed question must load even when questionCount is larger.
            screen->loadSerialQuestionView(screen->arrSerailList().last());
            QVERIFY(screen->questionView());
        }
    }

    void leavingStillSavesWhatWasSubmitted_data()
    {
        QTest::addColumn<bool>("firstAnswerMakesTheWork");
        QTest::newRow("work record exists") << false;
        QTest::newRow("first answer makes the work record") << true;
    }
    void leavingStillSavesWhatWasSubmitted()
    {
        QFETCH(bool, firstAnswerMakesTheWork);
        const qint64 w = kWorkNotStarted;
        // With no work record, the first insert makes one, and the second answer must use it.
        if (firstAnswerMakesTheWork)
            f.clearWork(w);
        // Holding inserts keeps the first answer on its way while the student leaves.
        f.rest().holdRequestsTo(kAnswerInsertPath);
        QPointer<KTHomeworkSaveFlow> flow;
        QPointer<KTHomeworkViewController> screen = submitTwoAndLeave(w, &flow);
        // The screen is destroyed after Back, while the save is still going.
        QTRY_VERIFY(!screen);
        // Only the first insert is sent; the second waits for its reply.
        QTRY_COMPARE(f.rest().heldCount(kAnswerInsertPath), 1);
        f.rest().releaseHeld(kAnswerInsertPath);
        // The flow deletes itself once both answers are sent.
        QTRY_VERIFY(!flow);
        QCOMPARE(m_host.depth(), 1);
        const auto inserts = f.sent(kAnswerInsertPath);
        QCOMPARE(inserts.size(), 2);
        QCOMPARE(SchoolFixture::body(inserts.at(0)).value(QStringLiteral("questionId")).toInteger(), w * 10 + 1);
        const QJsonObject second = SchoolFixture::body(inserts.at(1));
        QCOMPARE(second.value(QStringLiteral("questionId")).toInteger(), w * 10 + 4);
        QCOMPARE(second.value(QStringLiteral("optionText")).toString(), QStringLiteral("12"));
        // The answer that waited goes with the work record the first one made.
        const qint64 work = f.seeded(w).record.value(QStringLiteral("userWork")).toObject().value(QStringLiteral("id")).toInteger();
        QVERIFY(work != 0);
        // The waiting answer carries the id of the work record made by the first one.
        QCOMPARE(second.value(QStringLiteral("userWorkId")).toInteger(), work);
        QCOMPARE(f.savedAnswers(w).size(), 2);
        QCOMPARE(f.savedAnswer(w, w * 10 + 4).value(QStringLiteral("optionText")).toString(), QStringLiteral("12"));
        // The homework is started, once; no sheet, no toast over the timetable.
        QCOMPARE(f.sent(kWorkStatusPath).size(), 1);
        // Status 0 marks the homework as started; one request for the two answers.
        QCOMPARE(SchoolFixture::body(f.sent(kWorkStatusPath).first()).value(QStringLiteral("status")).toInteger(), 0);
        QVERIFY(m_host.toasts().isEmpty());
        QCOMPARE(m_host.depth(), 1);
    }

    // A recording in the answer waiting its turn stays on disk until it has been sent, though its
    // question goes with the screen; then it leaves the data folder.
    void leavingKeepsTheRecordingOfTheWaitingAnswer()
    {
        const qint64 w = kWorkNotStarted;
        f.rest().holdRequestsTo(kAnswerInsertPath);
        // Makes the recordings folder, which may not exist yet.
        QVERIFY(QDir().mkpath(KTRecordViewController::recordingsFolder()));
        const QString recording = HomeworkFixture::writeFile(KTRecordViewController::recordingsFolder(),
                                                             QStringLiteral("record-leaving.wav"), "RIFFleaving");
        QVERIFY(!recording.isEmpty());
        KTHomeworkViewController *screen = openAndWait(w);
        QPointer<KTHomeworkViewController> guard(screen);
        KTWorkSerialButton *first = screen->arrSerailList().at(0);
        screen->loadSerialQuestionView(first);
        // The same id as oid(w, 1, 1): w * 100 + 11.
        first->setArrOpitionsId({QString::number(w * 100 + 11)});
        screen->updateBtnSubmitStatus(first->arrOpitionsId());
        QTest::mouseClick(screen->btnSubmit(), Qt::LeftButton);
        screen->loadSerialQuestionView(screen->arrSerailList().at(4));
        // Attaches the recording to question 5's answer.
        screen->questionView()->saveReord(recording);
        QVERIFY(screen->btnSubmit()->isEnabled());
        QTest::mouseClick(screen->btnSubmit(), Qt::LeftButton);
        QPointer<KTHomeworkSaveFlow> flow = screen->saveFlow();
        // Question 5's answer now waits behind question 1's held insert.
        QVERIFY(flow && flow->isBusy());
        QTest::mouseClick(screen->btnBack(), Qt::LeftButton);
        QTRY_VERIFY(!guard);
        QTRY_COMPARE(f.rest().heldCount(kAnswerInsertPath), 1);
        // The file is still there after the screen is gone, because its answer has not yet been
        // sent.
        QVERIFY(QFile::exists(recording));
        f.rest().releaseHeld(kAnswerInsertPath);
        QTRY_VERIFY(!flow);
        QCOMPARE(f.sent(kAnswerInsertPath).size(), 2);
        // One upload, for the one recording.
        QCOMPARE(f.school->upload().uploads().size(), 1);
        const QJsonArray files = f.savedAnswer(w, w * 10 + 5).value(QStringLiteral("attachFileList")).toArray();
        QCOMPARE(files.size(), 1);
        // The saved answer lists the recording as an audio attachment.
        QCOMPARE(files.first().toObject().value(QStringLiteral("type")).toString(), QStringLiteral("audio"));
        QVERIFY(m_host.toasts().isEmpty());
        // Once sent, the recording is removed from disk.
        QVERIFY(!QFile::exists(recording));
    }

    // An answer that cannot be saved once the screen is gone is named in one message.
    void leavingTellsWhatWasNotSaved_data()
    {
        QTest::addColumn<QList<int>>("refused"); // question numbers whose insert the school refuses
        QTest::addColumn<QString>("named");
        QTest::newRow("the answer on its way") << QList<int>{1} << QStringLiteral("1");
        QTest::newRow("the answer waiting") << QList<int>{4} << QStringLiteral("4");
        // Both failures are named in a single message, separated by a comma and a space.
        QTest::newRow("both") << QList<int>{1, 4} << QStringLiteral("1, 4");
    }
    void leavingTellsWhatWasNotSaved()
    {
        QFETCH(QList<int>, refused);
        QFETCH(QString, named);
        const qint64 w = kWorkNotStarted;
        f.rest().holdRequestsTo(kAnswerInsertPath);
        // Refuses only the inserts whose question number is listed; question id w * 10 + 4 gives
        // 4.
        f.refuseRequests(kAnswerInsertPath, QStringLiteral("服务繁忙"), [w, refused](const fake::HttpRequest &req) {
            const qint64 question = SchoolFixture::body(req).value(QStringLiteral("questionId")).toInteger();
            return refused.contains(int(question - w * 10));
        });
        QPointer<KTHomeworkSaveFlow> flow;
        QPointer<KTHomeworkViewController> screen = submitTwoAndLeave(w, &flow);
        QTRY_VERIFY(!screen);
        QTRY_COMPARE(f.rest().heldCount(kAnswerInsertPath), 1);
        f.rest().releaseHeld(kAnswerInsertPath);
        QTRY_VERIFY(!flow);
        QCOMPARE(f.sent(kAnswerInsertPath).size(), 2);
        // as_const keeps the range-for from detaching the shared QList.
        for (int q : std::as_const(refused))
            QVERIFY(f.savedAnswer(w, w * 10 + q).isEmpty());
        // Exactly one toast, naming the questions given in the row.
        QCOMPARE(m_host.toasts(), QStringList{KTLocalizedString(QStringLiteral("HOMEWORK_LEFT_NOT_SAVED")).arg(named)});
        // The student stays at the root screen; no sheet is pushed for the failure.
        QCOMPARE(m_host.depth(), 1);
    }

    void leavingStopsTheNotifications()
    {
        KTHomeworkViewController *screen = openAndWait(kWorkNotStarted);
        QPointer<KTHomeworkViewController> guard(screen);
        QTest::mouseClick(screen->btnBack(), Qt::LeftButton);
        // Observers are removed as soon as Back is clicked, before the pop animation ends.
        QCOMPARE(KTNotificationCenter::defaultCenter().observerCount(QStringLiteral("kNotification_qDisplay")), 0);
        QTRY_VERIFY(!m_host.stack()->isAnimating());
        // The screen is destroyed once the animation is over.
        QTRY_VERIFY(!guard);
        QCOMPARE(m_host.depth(), 1);
    }
};

// The moc include below is needed because the Q_OBJECT class is declared in this .cpp file.
HV_TEST_MAIN(TestHomeworkScreen)
#include "tst_homeworkscreen.moc"
