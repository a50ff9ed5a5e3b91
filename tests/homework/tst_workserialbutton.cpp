/*
 * Exercises KTWorkSerialButton, the numbered button for one question of a homework, against
 * homework models parsed from compact JSON. Each case builds a homework, constructs a button for a
 * serial and checks what it finds: the user's answer and check record for its question, the
 * colours and mark it draws, its number text, and its selection. Refreshing takes two calls,
 * setHomeworkModel and then initializedSetting, and the refresh cases show which records and which
 * composed-answer lists survive. Selection spreads through KTNotificationCenter, so clicking one
 * button or posting the notification deselects the others.
 */
#include "HvTest.h"
#include "homework/KTWorkSerialButton.h"
#include "platform/KTNotificationCenter.h"

#include <QJsonDocument>

// JSON written with single quotes, for readability.
static std::shared_ptr<KTHomeworkModel> homework(const char *json)
{
    // Every single quote becomes a double quote before parsing, so no JSON text written for these
    // tests may contain an apostrophe. A string that fails to parse yields an empty object rather
    // than an error.
    const QJsonObject object = QJsonDocument::fromJson(QByteArray(json).replace('\'', '"')).object();
    return KTJsonModel::sharedFromJson<KTHomeworkModel>(object);
}

// Question 1 is a choice question (id 11), question 2 a comprehensive one (id 12).
static const char *kQuestions = "'qmsQuestionList':[{'id':11,'type':0},{'id':12,'type':8}]";

class TestWorkSerialButton : public QObject {
    Q_OBJECT

    static QByteArray withWork(const char *work)
    {
        // A null work leaves out the userWork key, giving "{'qmsQuestionList':[...]}". Otherwise
        // the work is appended as ",'userWork':" plus the work, inside the same braces as the
        // shared two-question list.
        return QByteArray("{") + kQuestions + (work ? QByteArray(",'userWork':") + work : QByteArray()) + "}";
    }

private slots:
    // The answer state read from the homework, and how the button then draws.
    void answerState_data()
    {
        // Each row gives the JSON and serial to construct with, the state the button should find,
        // and the look it should then report while not selected.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("serial");
        QTest::addColumn<bool>("submitted");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<qint64>("answerId");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<bool>("checkedLabel");

        // The idle, right, wrong and pending pairs are the unselected fill and border colours the
        // rows expect.
        const QColor white(Qt::white), idle(0xE4, 0xE6, 0xEE);
        const QColor rightFill(0xF3, 0xFF, 0xF9), rightBorder(0xA3, 0xEB, 0xC6);
        const QColor wrongFill(0xFF, 0xF5, 0xF5), wrongBorder(0xFF, 0xA4, 0xA4);
        const QColor pendingFill(0xFF, 0xF6, 0xEA), pendingBorder(0xFF, 0xE6, 0xC4);
        const QString right = QStringLiteral("Work_SerialRight"), wrong = QStringLiteral("Work_SerialWrong");

        QTest::newRow("no work") << withWork(nullptr) << 1 << false << false << false << qint64(0) << white
                                 << idle << QString() << false;
        QTest::newRow("empty lists") << withWork("{'userAnswerList':[],'userCheckList':[]}") << 1 << false << false
                                     << false << qint64(0) << white << idle << QString() << false;
        // questionId 99 matches neither listed question, so the answer is ignored and the button
        // stays in its idle look.
        QTest::newRow("answer of another question")
            << withWork("{'userAnswerList':[{'id':5,'questionId':99,'correctStatus':1}]}") << 1 << false << false
            << false << qint64(0) << white << idle << QString() << false;
        QTest::newRow("right choice") << withWork("{'userAnswerList':[{'id':5,'questionId':11,'correctStatus':1}]}")
                                      << 1 << true << true << false << qint64(5) << rightFill << rightBorder << right
                                      << false;
        QTest::newRow("wrong choice, status 0")
            << withWork("{'userAnswerList':[{'id':5,'questionId':11,'correctStatus':0}]}") << 1 << true << false
            << false << qint64(5) << wrongFill << wrongBorder << wrong << false;
        // Only correctStatus 1 counts as right here; 0 and 2 both give the wrong colours and mark.
        QTest::newRow("status 2 is not right")
            << withWork("{'userAnswerList':[{'id':5,'questionId':11,'correctStatus':2}]}") << 1 << true << false
            << false << qint64(5) << wrongFill << wrongBorder << wrong << false;
        // Two answers to question 11: the expected id 5 and wrong look show that the first
        // matching answer is kept, not the later right one.
        QTest::newRow("first of two answers")
            << withWork("{'userAnswerList':[{'id':5,'questionId':11,'correctStatus':0},"
                        "{'id':6,'questionId':11,'correctStatus':1}]}")
            << 1 << true << false << false << qint64(5) << wrongFill << wrongBorder << wrong << false;
        // For a choice question a check record is found but changes nothing in the look;
        // checkedLabel stays false.
        QTest::newRow("checked choice draws as answered")
            << withWork("{'userAnswerList':[{'id':5,'questionId':11,'correctStatus':1}],"
                        "'userCheckList':[{'questionId':11}]}")
            << 1 << true << true << true << qint64(5) << rightFill << rightBorder << right << false;
        // A comprehensive answer without a check draws pending, with no right or wrong mark and
        // bRight false.
        QTest::newRow("comprehensive awaiting check")
            << withWork("{'userAnswerList':[{'id':7,'questionId':12}]}") << 2 << true << false << false << qint64(7)
            << pendingFill << pendingBorder << QString() << false;
        // Once checked, the comprehensive question draws with the right colours and the checked
        // label, even though bRight is still false.
        QTest::newRow("comprehensive checked")
            << withWork("{'userAnswerList':[{'id':7,'questionId':12}],'userCheckList':[{'questionId':12,'rank':4}]}")
            << 2 << true << false << true << qint64(7) << rightFill << rightBorder << QString() << true;
        // A check record alone makes bChecked true without an answer, and the look stays idle
        // because nothing was submitted.
        QTest::newRow("check without answer") << withWork("{'userCheckList':[{'questionId':12}]}") << 2 << false
                                              << false << true << qint64(0) << white << idle << QString() << false;
    }
    void answerState()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, serial);
        QFETCH(bool, submitted);
        QFETCH(bool, right);
        QFETCH(bool, checked);
        QFETCH(qint64, answerId);
        QFETCH(QColor, fill);
        QFETCH(QColor, border);
        QFETCH(QString, mark);
        QFETCH(bool, checkedLabel);

        // Construction alone reads the answer state; no initializedSetting call is needed before
        // the checks.
        KTWorkSerialButton button(homework(json.constData()), serial);
        QCOMPARE(button.bSubmited(), submitted);
        QCOMPARE(button.bRight(), right);
        QCOMPARE(button.bChecked(), checked);
        // A missing answer model is compared as id 0, which matches the rows that expect no
        // answer.
        QCOMPARE(button.userAnswerModel() ? button.userAnswerModel()->id() : 0, answerId);
        // A check model is present exactly when bChecked is true, in every row.
        QCOMPARE(bool(button.userCheckModel()), checked);
        QCOMPARE(button.bSelected(), false);

        const KTWorkSerialButton::Look look = button.look();
        QCOMPARE(look.fill, fill);
        QCOMPARE(look.border, border);
        // The number text colour is the same dark grey for all unselected states.
        QCOMPARE(look.text, QColor(0x52, 0x52, 0x52));
        QCOMPARE(look.mark, mark);
        QCOMPARE(look.checkedLabel, checkedLabel);

        // Selected, every state looks the same and shows no mark.
        button.setBSelected(true);
        // Selection overrides every answer state: teal fill and border, white text, no mark or
        // checked label.
        QCOMPARE(button.look().fill, QColor(0x31, 0xCC, 0xAC));
        QCOMPARE(button.look().border, QColor(0x31, 0xCC, 0xAC));
        QCOMPARE(button.look().text, QColor(Qt::white));
        QVERIFY(button.look().mark.isEmpty());
        QVERIFY(!button.look().checkedLabel);
    }

    // The drawing puts the fill and the mark where they belong.
    void drawsItsState()
    {
        // A wrong choice answer on a 120 by 30 button, so the wrong fill and the red mark should
        // be drawn.
        KTWorkSerialButton button(
            homework(withWork("{'userAnswerList':[{'id':5,'questionId':11,'correctStatus':0}]}").constData()), 1);
        button.resize(120, 30);
        const QImage image = button.grab().toImage();
        // A point near the bottom centre lies in the fill, away from the number and the mark.
        QCOMPARE(image.pixelColor(60, 26), QColor(0xFF, 0xF5, 0xF5));
        QCOMPARE(image.pixelColor(98, 15), QColor(0xFF, 0xFF, 0xFF)); // the cross of the wrong mark
        QCOMPARE(image.pixelColor(93, 10), QColor(0xFF, 0x5A, 0x5A)); // its red disc
    }

    void numberText_data()
    {
        QTest::addColumn<qint64>("serial");
        QTest::addColumn<QString>("text");
        // One-digit serials are zero-padded to two digits, 7 giving "07"; longer ones are shown
        // unpadded, 100 giving "100".
        QTest::newRow("one digit") << qint64(7) << "07";
        QTest::newRow("two digits") << qint64(10) << "10";
        QTest::newRow("three digits") << qint64(100) << "100";
    }
    void numberText()
    {
        QFETCH(qint64, serial);
        QFETCH(QString, text);
        KTWorkSerialButton button(homework(withWork(nullptr).constData()), serial);
        QCOMPARE(button.numberText(), text);
        QCOMPARE(button.serialNum(), serial);
    }

    // A serial the question list does not reach gives an empty question rather than a crash.
    void serialOutsideTheList()
    {
        // With two questions, serial 0 and serial 3 both fall outside the list; the button must
        // still hand out a question, with id 0.
        for (qint64 serial : {qint64(0), qint64(3)}) {
            KTWorkSerialButton button(homework(withWork("{'userAnswerList':[{'id':5,'questionId':0}]}").constData()),
                                      serial);
            QVERIFY(button.quesionModel());
            QCOMPARE(button.quesionModel()->id(), qint64(0));
        }
        // Without any homework the question model is still non-null and nothing counts as
        // submitted.
        KTWorkSerialButton noHomework(nullptr, 1);
        QVERIFY(noHomework.quesionModel());
        QVERIFY(!noHomework.bSubmited());
    }

    // Newer data never takes back what was found; the question stays the one of construction.
    void refreshKeepsEarlierRecords()
    {
        KTWorkSerialButton button(
            homework(withWork("{'userAnswerList':[{'id':7,'questionId':12}],'userCheckList':[{'questionId':12}]}")
                         .constData()),
            2);
        const auto question = button.quesionModel();
        // The new homework has a different question and no answers; after the refresh the earlier
        // answer 7, its check and the same question pointer must all remain.
        button.setHomeworkModel(homework("{'qmsQuestionList':[{'id':40,'type':3}],'userWork':{'userAnswerList':[]}}"));
        button.initializedSetting();
        QVERIFY(button.bSubmited());
        QVERIFY(button.bChecked());
        QCOMPARE(button.userAnswerModel()->id(), qint64(7));
        QCOMPARE(button.quesionModel(), question);

        // A later answer of the same question is taken up.
        button.setHomeworkModel(homework(withWork("{'userAnswerList':[{'id':9,'questionId':12,'correctStatus':1}]}")
                                             .constData()));
        // A newer answer to question 12 replaces answer 7, and its correctStatus of 1 makes the
        // button right.
        button.initializedSetting();
        QCOMPARE(button.userAnswerModel()->id(), qint64(9));
        QVERIFY(button.bRight());
    }

    // The composed answer starts empty, is written through the button's own lists, and
    // outlives every refresh of the homework until the page shows a saved answer: the screen
    // refreshes every button after each save, and what the student composed for another
    // question must still be there.
    void composedAnswerOutlivesRefreshes()
    {
        // Serial 2 is the comprehensive question 12, with no work yet, so every composed list
        // starts empty.
        KTWorkSerialButton button(homework(withWork(nullptr).constData()), 2);
        QVERIFY(button.arrOpitionsId().isEmpty());
        QVERIFY(button.opitionText().isEmpty());
        QVERIFY(button.imageArr().isEmpty() && button.audioArr().isEmpty() && button.attachedArr().isEmpty());
        button.setOpitionText(QStringLiteral("A first draft of the essay"));
        // Appending through the returned lists must change the button's own data, as the later
        // checks read these entries back.
        button.imageArr().append(QUrl::fromLocalFile(QStringLiteral("/tmp/a.png")));
        button.audioArr().append(QUrl::fromLocalFile(QStringLiteral("/tmp/r.wav")));
        button.attachedArr().append({QStringLiteral("file:///tmp/b.pdf"), QStringLiteral("b.pdf")});

        // Captures the button by reference so the same checks can run after each refresh; a
        // failing QCOMPARE here returns only from the lambda.
        const auto check = [&button] {
            QCOMPARE(button.opitionText(), QStringLiteral("A first draft of the essay"));
            QCOMPARE(button.imageArr(), QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))});
            QCOMPARE(button.audioArr(), QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/r.wav"))});
            QCOMPARE(button.attachedArr().size(), 1);
            QCOMPARE(button.attachedArr().constFirst().url, QStringLiteral("file:///tmp/b.pdf"));
            QCOMPARE(button.attachedArr().constFirst().name, QStringLiteral("b.pdf"));
        };
        // Another question was saved.
        button.setHomeworkModel(homework(withWork("{'userAnswerList':[{'id':5,'questionId':11,'correctStatus':1}]}")
                                             .constData()));
        button.initializedSetting();
        QVERIFY(!button.bSubmited());
        check();
        // This one was saved: the saved answer is found, the composed one is left to the page.
        button.setHomeworkModel(homework(withWork("{'userAnswerList':[{'id':7,'questionId':12,'content':'x'}]}")
                                             .constData()));
        button.initializedSetting();
        QVERIFY(button.bSubmited());
        QCOMPARE(button.userAnswerModel()->id(), qint64(7));
        check();
    }

    // Clicking 3 while 5 is selected: 5 lets go during the click; the action runs afterwards.
    void clickSelects()
    {
        // Five questions without types, shared by all five buttons.
        const auto work = homework(
            "{'qmsQuestionList':[{'id':1},{'id':2},{'id':3},{'id':4},{'id':5}]}");
        QWidget host;
        QList<KTWorkSerialButton *> buttons;
        for (int serial = 1; serial <= 5; ++serial) {
            // Each button is a child of host and is deleted with it; they are stacked 40 pixels
            // apart so none overlaps another.
            auto *button = new KTWorkSerialButton(work, serial, &host);
            button->setGeometry(0, (serial - 1) * 40, 120, 30);
            buttons << button;
        }
        buttons[4]->setBSelected(true);

        QList<qint64> announced;
        QObject watcher;
        // Records the serial carried under "selected" by each selection notification; watcher is
        // the observer the handler is registered for.
        KTNotificationCenter::defaultCenter().addObserver(
            &watcher, kNotification_workserialselected, [&](const KTNotification &note) {
                announced << note.userInfo.value(QStringLiteral("selected")).toLongLong();
            });
        QSignalSpy triggered(buttons[2], &KTWorkSerialButton::actionTriggered);
        // The click selects 3, deselects 5 and announces 3 at once, but actionTriggered has not
        // fired yet.
        QTest::mouseClick(buttons[2], Qt::LeftButton);
        QVERIFY(buttons[2]->bSelected());
        QVERIFY(!buttons[4]->bSelected());
        QCOMPARE(announced, QList<qint64>{3});
        QCOMPARE(triggered.count(), 0);
        // Running the event loop lets the deferred action arrive, once, with the clicked button as
        // its argument.
        QVERIFY(triggered.wait());
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(triggered.at(0).at(0).value<KTWorkSerialButton *>(), buttons[2]);
        // After the action, button 3 is still the only one selected.
        for (int i : {0, 1, 3, 4})
            QVERIFY(!buttons[i]->bSelected());

        // A page load that announces another question deselects the clicked one too.
        KTNotificationCenter::defaultCenter().post(kNotification_workserialselected, {},
                                                   {{QStringLiteral("selected"), qint64(1)}});
        QVERIFY(!buttons[2]->bSelected());
    }
};

HV_TEST_MAIN(TestWorkSerialButton)
#include "tst_workserialbutton.moc"
