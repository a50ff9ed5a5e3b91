/*
 * Qt Test cases for the classroom screen's quiz panel, countdown clocks, answer results, cup
 * awards, full-screen button and reconnection, driven through the screen's entry points as the
 * event dispatch would call them. Each case builds a ClassScreen, which places the controller's
 * view in a window and pins its wall clock to kNow. Countdown ticks come only from the shared
 * ManualSignalClock, installed as timer source in initTestCase, and second() advances it in
 * one-second steps. Socket messages are written as single-quoted JSON and converted by json(). The
 * SchoolFixture serves REST calls, and the reconnection case hooks its room-state reply to script
 * what the server reports.
 */
#include "../timetable/SchoolFixture.h"
#include "ManualSignalClock.h"
#include "classroom/KTCountDownClock.h"
#include "classroom/KTMeetingViewController.h"
#include "classroom/views/KTAnswerSelectButton.h"
#include "classroom/views/KTAnswerView.h"
#include "classroom/views/KTColorEdgeTextField.h"
#include "classroom/views/KTHTMLView.h"
#include "platform/KTPlacement.h"
#include "shell/KTBundle.h"
#include "shell/views/KTRoundedButton.h"
#include "shell/views/KTFitImageView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>

namespace {

// Builds a quiz shaped like a QUESTION message, with two options whose ids are 1 and 2; time is
// the limit in seconds, and 0 gives a quiz without a clock. Distinct questionId values yield
// distinct quizzes.
std::shared_ptr<KTAnswerModel> quiz(qint64 time, qint64 questionId = 9)
{
    return KTAnswerModel::initWithDictionary(QJsonObject{{"instruct", 10001},
                                                         {"answertype", 30001},
                                                         {"count", 2},
                                                         {"optionids", QJsonArray{1, 2}},
                                                         {"lessonid", 5},
                                                         {"questionid", questionId},
                                                         {"time", time}});
}

// Builds the answer-status notification the screen receives after a submission: 1 is right, 0 is
// wrong, 2 is failed, as the resultsByStatus table uses them. The message is attached only for
// status 2, and quizSerial names the panel the reply belongs to.
KTNotification answerStatus(int status, quint64 quizSerial, const QString &message = {})
{
    QVariantMap info{{"status", status}, {"quiz", quizSerial}};
    if (status == 2)
        info.insert("message", message);
    return KTNotification{KTAnswerView::answerStatusNotification(), {}, info};
}

// Messages and room states are written with single quotes to keep the tables readable.
QJsonObject json(QString text)
{
    // Every single quote becomes a double quote, so table strings must not contain apostrophes;
    // text that does not parse gives an empty object.
    return QJsonDocument::fromJson(text.replace(QLatin1Char('\''), QLatin1Char('"')).toUtf8()).object();
}

// Fixed instant returned by the screen's wall clock, so elapsed times computed from server
// timestamps are reproducible.
const QDateTime kNow = QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0), QTimeZone(8 * 3600));

// The class screen in a window, without a lesson: nothing calls or connects, and the tests
// drive its entry points as the event dispatch does.
struct ClassScreen {
    QWidget window;
    // With a QPointer the destructor deletes null, which does nothing, if the controller is
    // already gone.
    QPointer<KTMeetingViewController> screen;

    ClassScreen()
    {
        window.resize(1280, 800);
        screen = KTBaseViewController::create<KTMeetingViewController>();
        QWidget *view = screen->view();
        view->setParent(&window);
        view->setGeometry(window.rect());
        window.show();
        screen->setClock([] { return kNow; });
    }
    // The controller is not a child of window, so it is deleted here; clockFaceGoesWithTheScreen
    // relies on this to see the clock face destroyed at scope end.
    ~ClassScreen() { delete screen.data(); }

    QWidget *content() const { return screen->contentView(); }
    QList<QWidget *> named(const QString &name) const
    {
        // findChildren searches recursively, so this counts every widget with that object name
        // under the content view.
        return content()->findChildren<QWidget *>(name);
    }
    QString clockText() const
    {
        auto *clock = screen->clockView();
        auto *label = clock->findChild<QLabel *>();
        // A hidden clock reads as an empty string, so tests can wait on the text rather than on
        // visibility.
        return clock->isVisible() && label ? label->text() : QString();
    }
};

} // namespace

class TestClassroomQuiz : public QObject {
    Q_OBJECT
    SchoolFixture m_school;
    ManualSignalClock m_clock;

    // One second of the class clocks.
    void second()
    {
        // The second processEvents pass lets work queued by the tick's handlers run before the
        // caller checks anything.
        m_clock.advance(1000);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_school.start());
        // All countdown clocks take their ticks from m_clock until cleanupTestCase removes it.
        KTCountDownClock::setTimerSource(&m_clock);
    }
    void cleanupTestCase() { KTCountDownClock::setTimerSource(nullptr); }

    // The rest countdown and the quiz's time limit run apart: neither ends the other.
    void restCountdownAndQuizTimeAreApart()
    {
        ClassScreen c;
        c.screen->showCountDownAnimation(10);
        QTRY_COMPARE(c.clockText(), QStringLiteral("00:10"));
        c.screen->displayAnswerView(quiz(3));
        QVERIFY(c.screen->answerView());
        // The quiz's 3 s limit takes over the clock face from the running 10 s rest countdown.
        QTRY_COMPARE(c.clockText(), QStringLiteral("00:03"));
        for (int i = 0; i < 3; ++i)
            second();
        // The quiz's time is up; the rest countdown still runs and shows again.
        QTRY_VERIFY(!c.screen->answerView());
        QVERIFY(c.screen->restClock()->isRunning());
        // The rest countdown's face shows countDownTime(counter() + 1), one second ahead of its
        // counter.
        QTRY_COMPARE(c.clockText(), KTCountDownClock::countDownTime(c.screen->restClock()->counter() + 1));

        // A quiz without a time limit stays open when the rest countdown ends.
        c.screen->displayAnswerView(quiz(0));
        // The rest countdown runs down tick by tick while the quiz without a limit stays open.
        while (c.screen->restClock()->isRunning())
            second();
        QVERIFY(c.screen->answerView());
        // Once no clock is running, the clock face hides.
        QTRY_VERIFY(!c.screen->clockView()->isVisible());

        // Closing a quiz leaves a rest countdown running; ending the rest countdown leaves the
        // quiz's clock.
        c.screen->showCountDownAnimation(20);
        c.screen->closeAnswerView();
        QVERIFY(c.screen->restClock()->isRunning());
        c.screen->displayAnswerView(quiz(30));
        // Cancelling the rest countdown hands the face back to the quiz's 30 s clock.
        c.screen->cancelCountDownAnimation();
        QVERIFY(!c.screen->restClock()->isRunning());
        QVERIFY(c.screen->quizClock()->isRunning());
        QVERIFY(c.screen->answerView());
        QTRY_COMPARE(c.clockText(), QStringLiteral("00:30"));
    }

    void clockKeepsItsHours()
    {
        ClassScreen c;
        c.screen->showCountDownAnimation(3725);
        // 3725 s is 1 h 2 min 5 s; with hours the first field is not padded, unlike the two-digit
        // "00:10" below an hour.
        QTRY_COMPARE(c.clockText(), QStringLiteral("1:02:05"));
        c.screen->cancelCountDownAnimation();
        QVERIFY(!c.screen->clockView()->isVisible());
    }

    // The clock face leaves the picture when its clock stops, and still goes with the screen;
    // so does one that never reached the picture.
    void clockFaceGoesWithTheScreen_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("stopped") << true;
        QTest::newRow("never shown") << false;
    }
    void clockFaceGoesWithTheScreen()
    {
        QFETCH(bool, shown);
        // QPointers become null when their widget is deleted, which the checks after the block
        // rely on.
        QPointer<QWidget> face;
        QPointer<QLabel> text;
        {
            ClassScreen c;
            if (shown) {
                c.screen->showCountDownAnimation(5);
                QTRY_COMPARE(c.clockText(), QStringLiteral("00:05"));
                c.screen->cancelCountDownAnimation();
            }
            face = c.screen->clockView();
            text = face->findChild<QLabel *>();
            QVERIFY(text);
            QVERIFY(!face->isVisible());
        }
        // Face and label are both destroyed with the screen, whether or not the clock was ever
        // shown.
        QVERIFY(!face);
        QVERIFY(!text);
    }

    // Hours widen the clock to the right: the text keeps the distance from the clock face that
    // minutes alone have, stays on the picture, and the clock narrows again when they go.
    void clockTextKeepsClearOfTheFace_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        // Three window sizes times two durations give six rows.
        for (const QSize size : {QSize(1280, 800), QSize(960, 600), QSize(1920, 1080)}) {
            const QByteArray name = QByteArray::number(size.width()) + "x" + QByteArray::number(size.height());
            QTest::newRow(name + " one hour") << size << qint64(3725) << QStringLiteral("1:02:05");
            QTest::newRow(name + " ten hours") << size << qint64(36000) << QStringLiteral("10:00:00");
        }
    }
    void clockTextKeepsClearOfTheFace()
    {
        QFETCH(QSize, window);
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        ClassScreen c;
        c.window.resize(window);
        c.screen->view()->setGeometry(c.window.rect());
        QWidget *clock = c.screen->clockView();
        auto *label = clock->findChild<QLabel *>();
        // The clock face of the picture ends 47/136 of its width in, the band 2/136 before
        // its right edge.
        const auto faceGap = [&] { return label->x() - clock->height() * 47.0 / 55; };

        c.screen->showCountDownAnimation(3600);
        QTRY_COMPARE(c.clockText(), QStringLiteral("1:00:00"));
        second();
        // One tick after 1:00:00 the hour field drops and the text becomes 59:59; that
        // minutes-only layout is the baseline.
        QTRY_COMPARE(c.clockText(), QStringLiteral("59:59"));
        KTPlacement::apply(c.screen->mainVideoContainerView());
        const double minutesGap = faceGap();
        const int minutesWidth = clock->width();
        QVERIFY2(minutesGap > 0, qPrintable(QString::number(minutesGap)));

        // Starting a new countdown replaces the running one.
        c.screen->showCountDownAnimation(seconds);
        QTRY_COMPARE(c.clockText(), text);
        KTPlacement::apply(c.screen->mainVideoContainerView());
        QVERIFY2(qAbs(faceGap() - minutesGap) <= 1, qPrintable(QStringLiteral("%1 %2").arg(faceGap()).arg(minutesGap)));
        QVERIFY(clock->width() > minutesWidth);
        // The label's right edge stays left of the band, 2/55 of the height in from the right
        // edge, which is 2/136 of the width under the same proportion.
        QVERIFY2(label->geometry().right() <= clock->width() - clock->height() * 2.0 / 55,
                 qPrintable(QStringLiteral("%1 %2").arg(label->geometry().right()).arg(clock->width())));
        // The wider clock must still lie wholly inside the video container.
        QVERIFY(c.screen->mainVideoContainerView()->rect().contains(clock->geometry()));
        c.screen->cancelCountDownAnimation();
    }

    void clockSoundsFromFiveSeconds()
    {
        ClassScreen c;
        c.screen->showCountDownAnimation(6);
        QTRY_COMPARE(c.clockText(), QStringLiteral("00:06"));
        // No clock sound yet at 6 s left.
        QVERIFY(!c.screen->audioClockPlayer());
        second();
        QTRY_COMPARE(c.clockText(), QStringLiteral("00:05"));
        // The ticking sound begins when 5 s remain.
        QVERIFY(c.screen->audioClockPlayer());
        QCOMPARE(c.screen->audioClockPlayer()->source(), QUrl("qrc:/sounds/audio_clock.mp3"));
        // Cancelling the countdown stops its sound.
        c.screen->cancelCountDownAnimation();
        // Cancelling the countdown also removes the clock player.
        QVERIFY(!c.screen->audioClockPlayer());
    }

    // A reply belongs to its own quiz.
    void lateReplyLeavesTheNextQuizOpen()
    {
        ClassScreen c;
        c.screen->displayAnswerView(quiz(0, 1));
        const quint64 first = c.screen->answerView()->quizSerial();
        // A second quiz replaces the first panel and gets a new serial.
        c.screen->displayAnswerView(quiz(0, 2));
        const quint64 second = c.screen->answerView()->quizSerial();
        QVERIFY(first != second);
        // A reply carrying the first quiz's serial does not close the second quiz.
        c.screen->submitStatus(answerStatus(1, first));
        QVERIFY(c.screen->answerView());
        QCOMPARE(c.screen->answerView()->quizSerial(), second);
        // The late reply's result still shows.
        QCOMPARE(c.named("resultPicture").size(), 1);
        c.screen->submitStatus(answerStatus(0, second));
        QVERIFY(!c.screen->answerView());
        // Both results show at once, because the first has not yet reached its 3 s removal.
        QTRY_COMPARE(c.named("resultPicture").size(), 2);
        // Status 0 plays the wrong-answer sound.
        QCOMPARE(c.screen->audioAnswerPlayer()->source(), QUrl("qrc:/sounds/audio_wrong.mp3"));
    }

    void resultsByStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("stillOpen");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("caption");
        QTest::newRow("right") << 1 << "" << false << "Live_AnswerRight" << KTLocalizedString("ANSWER_RIGHT");
        QTest::newRow("wrong") << 0 << "" << false << "Live_AnswerWrong" << KTLocalizedString("ANSWER_WRONG");
        // A failed send keeps the panel open, shows no picture and captions the server's message.
        QTest::newRow("failed: open to send again") << 2 << "Server busy" << true << "" << "Server busy";
        // With no message, a failed send falls back to the localized network caption.
        QTest::newRow("failed without message") << 2 << "" << true << "" << KTLocalizedString("NETWORK_ABNORMAL");
        // A status outside 0 to 2 closes the panel and shows nothing.
        QTest::newRow("no verdict: closed, nothing shown") << -1 << "" << false << "" << "";
    }
    void resultsByStatus()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(bool, stillOpen);
        QFETCH(QString, picture);
        QFETCH(QString, caption);
        ClassScreen c;
        c.screen->displayAnswerView(quiz(0));
        c.screen->submitStatus(answerStatus(status, c.screen->answerView()->quizSerial(), message));
        QCOMPARE(bool(c.screen->answerView()), stillOpen);
        const QList<QWidget *> pictures = c.named("resultPicture");
        QCOMPARE(pictures.size(), picture.isEmpty() ? 0 : 1);
        if (!picture.isEmpty())
            QCOMPARE(static_cast<KTFitImageView *>(pictures.first())->imageName(), picture);
        const QList<QWidget *> captions = c.named("resultCaption");
        QCOMPARE(captions.size(), caption.isEmpty() ? 0 : 1);
        if (caption.isEmpty())
            return;
        auto *field = static_cast<KTColorEdgeTextField *>(captions.first());
        QCOMPARE(field->text(), caption);
        const int containerHeight = c.screen->mainVideoContainerView()->height();
        // Caption height is 100/738 of the container height, for example 100 px in a 738 px
        // container; the font is half that height, rounded.
        QTRY_VERIFY(qAbs(field->height() - containerHeight * 100.0 / 738) <= 1);
        QCOMPARE(field->font().pixelSize(), qRound(field->height() / 2.0));
        // Each result goes 3 s after it came.
        QTRY_VERIFY_WITH_TIMEOUT(c.named("resultCaption").isEmpty(), 6000);
        QVERIFY(c.named("resultPicture").isEmpty());
    }

    void cups()
    {
        ClassScreen c;
        const qint64 own = KTUserModel::sharedInstance().id();
        KTUserModel::sharedInstance().setPlayerId(700);
        // PLAYS maps each user id to a player id; PlayId may arrive as a number or as a string,
        // and both entries are accepted.
        c.screen->signalSocketRecivedData(QJsonObject{
            {"event", "PLAYS"},
            {"data", QJsonArray{QJsonObject{{"UserId", own}, {"PlayId", 700}},
                                QJsonObject{{"UserId", 8}, {"PlayId", "800"}}}}});
        QCOMPARE(c.screen->userListArray().size(), 2);

        // A cup for another student's player "800" is recorded without showing a cup view.
        c.screen->showCupAnimation(QJsonObject{{"event", "CUP"},
                                               {"data", QJsonObject{{"playerid", "800"}, {"count", 2}, {"username", "Ann"}}}});
        QCOMPARE(c.screen->cupRecordArray().size(), 1);
        QCOMPARE(c.named("cupView").size(), 0);

        // A stranger's cups are not lumped under some account.
        c.screen->showCupAnimation(QJsonObject{{"event", "CUP"},
                                               {"data", QJsonObject{{"playerid", 555}, {"count", 1}, {"username", "?"}}}});
        QCOMPARE(c.screen->cupRecordArray().size(), 1);

        // Player 700 is the own player id, so the record carries the own user id and the cup view
        // appears with the sender's username.
        c.screen->showCupAnimation(QJsonObject{{"event", "CUP"},
                                               {"data", QJsonObject{{"playerid", 700}, {"count", 3}, {"username", "Mei Lin"}}}});
        QCOMPARE(c.screen->cupRecordArray().size(), 2);
        QCOMPARE(c.screen->cupRecordArray().last()->userId(), own);
        QCOMPARE(c.screen->cupRecordArray().last()->cupCount(), 3);
        QCOMPARE(c.named("cupView").size(), 1);
        QCOMPARE(c.content()->findChild<QLabel *>("cupName")->text(), QStringLiteral("Mei Lin"));
        QCOMPARE(c.screen->audioCupPlayer()->source(), QUrl("qrc:/sounds/audio_cup.mp3"));
        // The cup view leaves within the timeout and no cup message is left behind.
        QTRY_VERIFY_WITH_TIMEOUT(c.named("cupView").isEmpty(), 6000);
        QVERIFY(c.named("cupMessage").isEmpty());
    }

    // Whatever takes the video out of full screen, the full-screen button shows the window's
    // image afterwards, and the title is back over the video.
    void fullScreenButtonFollowsTheVideoOut_data()
    {
        QTest::addColumn<QString>("message");
        QTest::newRow("countdown") << "{'event':'COUNTDOWN','data':{'instruct':10001,'time':30}}";
        QTest::newRow("quiz with a clock") << "{'event':'QUESTION','data':{'instruct':10001,'answertype':30001,"
                                              "'count':2,'optionids':[1,2],'lessonid':5,'questionid':7,'time':20}}";
        QTest::newRow("quiz without a clock") << "{'event':'QUESTION','data':{'instruct':10001,'answertype':30003,"
                                                 "'count':1,'optionids':[1],'lessonid':5,'questionid':8,'time':0}}";
        // The ftp address is refused by the overlay's address rule, yet opening the overlay still
        // ends full screen.
        QTest::newRow("web page") << "{'event':'HTML','data':{'instruct':10001,'key':'ftp://school.example/a.html'}}";
        QTest::newRow("hand raising opened") << "{'event':'HANDUP','data':{'playerid':'-100','instruct':10001}}";
    }
    void fullScreenButtonFollowsTheVideoOut()
    {
        QFETCH(QString, message);
        ClassScreen c;
        QVERIFY(QTest::qWaitForWindowExposed(&c.window));
        c.screen->fullScreenButton()->click();
        QVERIFY(c.screen->isFullScreenMode());
        // In full screen the button shows the image for leaving it.
        QCOMPARE(c.screen->fullScreenButton()->imageName(), QStringLiteral("icon_unfullscreen_normal"));

        c.screen->signalSocketRecivedData(json(message));
        QVERIFY(!c.screen->isFullScreenMode());
        QCOMPARE(c.screen->fullScreenButton()->imageName(), QStringLiteral("icon_fullscreen_normal"));
        QVERIFY(!c.screen->titleContainerView()->isHidden());
        // The button works on from there: one press is full screen again.
        c.screen->fullScreenButton()->click();
        QVERIFY(c.screen->isFullScreenMode());
        QCOMPARE(c.screen->fullScreenButton()->imageName(), QStringLiteral("icon_unfullscreen_normal"));
        // Leaves full screen again before the window closes.
        c.screen->fullScreenButton()->click();
    }

    // After a reconnection the room state is read again. What the screen already shows, and
    // what the student did with it, stays; what changed while the connection was down is
    // applied.
    void reconnectionAppliesWhatChanged_data()
    {
        QTest::addColumn<QStringList>("before"); // in order; the video goes full screen last
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("quiz");       // none, kept, new, closed
        QTest::addColumn<QString>("page");       // none, kept, new
        QTest::addColumn<QString>("rest");       // none, kept, new
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<int>("stageResets");

        // kNow is 10:00:00 +08:00; things started 3 s before it.
        const QString started = QStringLiteral("'createTime':'2026-03-02T09:59:57+0800'");
        // Room state with status 1: the quiz with the given id, a 30 s limit, started 3 s before
        // kNow, and a flag for whether it has been answered.
        const auto quizRoom = [&](int id, bool answered) {
            return QStringLiteral("{'handStatus':true,'status':1,'startQuestionRecord':{'questionId':%1,'lessonId':5,"
                                  "'paperId':9,%2,'question':{'type':0,'optionList':[{'id':1},{'id':2}],"
                                  "'limitTime':30,'hasAnswer':%3}}}")
                .arg(id).arg(started, answered ? "true" : "false");
        };
        // Room state with status 5 and the named page; ftp addresses are refused, so no page
        // content loads.
        const auto pageRoom = [](const char *page) {
            return QStringLiteral("{'status':5,'startHtmlRecordDO':{'htmlUrl':'ftp://school.example/%1.html'}}").arg(page);
        };
        // A 60 s rest that started 3 s ago, so 57 s should remain.
        const QString restRoom = QStringLiteral("{'status':4,'takeRestRecordDO':{%1,'restDuration':60}}").arg(started);
        // Default history: quiz 7 opens, option B is pressed, and 3 s pass.
        const QStringList quiz{"quiz", "key B", "3 s"};

        // The same unanswered quiz keeps its panel, typed key and clock, and full screen stays.
        QTest::newRow("same quiz") << quiz << quizRoom(7, false) << "kept" << "none" << "none" << true << 0;
        // If the server reports the quiz answered, the panel closes without ending full screen.
        QTest::newRow("same quiz, answered meanwhile")
            << quiz << quizRoom(7, true) << "closed" << "none" << "none" << true << 0;
        // Another quiz id opens a fresh panel and ends full screen, as a QUESTION message would.
        QTest::newRow("another quiz") << quiz << quizRoom(8, false) << "new" << "none" << "none" << false << 0;
        // A quiz the student already finished is not reopened, although the server still reports
        // it unanswered.
        QTest::newRow("quiz the student finished") << QStringList{"quiz", "3 s", "answered"} << quizRoom(7, false)
                                                   << "none" << "none" << "none" << true << 0;
        QTest::newRow("quiz the teacher closed, open again")
            << QStringList{"quiz", "teacher closes quiz"} << quizRoom(7, false) << "new" << "none" << "none" << false << 0;
        QTest::newRow("missed quiz") << QStringList{} << quizRoom(7, false) << "new" << "none" << "none" << false << 0;
        // A page reported over the quiz is opened while the quiz panel stays.
        QTest::newRow("a page over the quiz") << quiz << pageRoom("a") << "kept" << "new" << "none" << false << 0;

        QTest::newRow("same page") << QStringList{"page a"} << pageRoom("a") << "none" << "kept" << "none" << true << 0;
        // A page the student closed is not shown again.
        QTest::newRow("page the student closed") << QStringList{"page a", "student closes page"} << pageRoom("a")
                                                 << "none" << "none" << "none" << true << 0;
        QTest::newRow("another page after the closed one") << QStringList{"page a", "student closes page"}
                                                           << pageRoom("b") << "none" << "new" << "none" << false << 0;
        // A page the teacher closed counts as new when the room names it again.
        QTest::newRow("page the teacher closed, shown again") << QStringList{"page a", "teacher closes page"}
                                                              << pageRoom("a") << "none" << "new" << "none" << false << 0;

        QTest::newRow("running rest") << QStringList{"rest", "3 s"} << restRoom << "none" << "none" << "kept" << true << 0;
        QTest::newRow("missed rest") << QStringList{} << restRoom << "none" << "none" << "new" << false << 0;

        QTest::newRow("student on stage") << QStringList{} << "{'status':3,'onStageRecordDO':{'userId':'SELF'}}"
                                          << "none" << "none" << "none" << true << 0;
        // A room naming nothing keeps the open quiz and running rest, and leaves the closed page
        // closed.
        QTest::newRow("nothing named")
            << QStringList{"page a", "student closes page", "rest", "quiz", "key B", "3 s"} << "{'status':0}"
            << "kept" << "none" << "kept" << true << 0;
    }
    void reconnectionAppliesWhatChanged()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, room);
        QFETCH(QString, quiz);
        QFETCH(QString, page);
        QFETCH(QString, rest);
        QFETCH(int, stageResets);

        const qint64 lessonId = fake::seed::kLessonRunningInteractive;
        const QString self = QString::number(m_school.school->student().id);
        // SELF in a row becomes the fixture student's id; replace edits only this fetched copy.
        const QJsonObject roomState = json(room.replace(QStringLiteral("SELF"), self));
        // Every courseRoomInfo/select reply has its data replaced with the scripted room state.
        m_school.rest().setResponseHook([roomState](const fake::HttpRequest &request, fake::HttpResponse &response) {
            if (request.path.contains(QLatin1String("courseRoomInfo/select")))
                SchoolFixture::editData(response, [&](QJsonObject &data) { data = roomState; });
        });
        // Cleared so served counts start at zero for this case.
        m_school.rest().clearRequests();

        ClassScreen c;
        QVERIFY(QTest::qWaitForWindowExposed(&c.window));
        auto lesson = std::make_shared<KTLessonModel>();
        lesson->setId(lessonId);
        // The lesson id appears in the room-state path, so the screen needs a lesson model before
        // reconnecting.
        c.screen->setLessonModel(lesson);
        // The same notification the overlay posts when its close button is clicked.
        const KTNotification studentCloses{KTHTMLView::closeNotification(), {}, {}};
        for (const QString &step : std::as_const(before)) {
            if (step == QLatin1String("quiz"))
                c.screen->signalSocketRecivedData(json("{'event':'QUESTION','data':{'instruct':10001,'answertype':30001,"
                                                       "'count':2,'optionids':[1,2],'lessonid':5,'questionid':7,'time':30}}"));
            else if (step == QLatin1String("key B")) {
                QTest::mouseClick(c.screen->answerView()->arrAnswerBtn().at(1), Qt::LeftButton);
                QTRY_COMPARE(c.screen->answerView()->txtAnswer()->text(), QStringLiteral("B"));
            }
            else if (step == QLatin1String("3 s"))
                for (int i = 0; i < 3; ++i)
                    second();
            else if (step == QLatin1String("answered"))
                c.screen->submitStatus(answerStatus(1, c.screen->answerView()->quizSerial()));
            else if (step == QLatin1String("teacher closes quiz"))
                c.screen->signalSocketRecivedData(json("{'event':'QUESTION','data':{'instruct':10002}}"));
            else if (step.startsWith(QLatin1String("page ")))
                c.screen->signalSocketRecivedData(json(QStringLiteral("{'event':'HTML','data':{'instruct':10001,"
                                                                      "'key':'ftp://school.example/%1.html'}}")
                                                           .arg(step.mid(5))));
            else if (step == QLatin1String("student closes page"))
                c.screen->closeHTMLView(studentCloses);
            else if (step == QLatin1String("teacher closes page"))
                c.screen->signalSocketRecivedData(json("{'event':'HTML','data':{'instruct':10002}}"));
            else if (step == QLatin1String("rest"))
                c.screen->signalSocketRecivedData(json("{'event':'COUNTDOWN','data':{'instruct':10001,'time':60}}"));
            else
                QFAIL(qPrintable(step));
        }
        // Full screen is entered after the steps, so each row starts from full screen whatever its
        // steps did.
        c.screen->fullScreenButton()->click();
        QVERIFY(c.screen->isFullScreenMode());

        const QPointer<KTAnswerView> panelBefore = c.screen->answerView();
        const QString keyedBefore = panelBefore ? panelBefore->txtAnswer()->text() : QString();
        const qint64 quizCountBefore = c.screen->quizClock()->counter();
        const QPointer<KTHTMLView> pageBefore = c.screen->htmlView();
        const bool restRunningBefore = c.screen->restClock()->isRunning();
        // Snapshot before reconnecting; a QPointer turns null if its widget is later destroyed.
        const qint64 restCountBefore = c.screen->restClock()->counter();

        const QString roomPath = QStringLiteral("/learn/api/v1/back/courseRoomInfo/select/%1").arg(lessonId);
        c.screen->signalSocketReconnected();
        // Exactly one room-state request is made; after REST is idle the hook is removed so it
        // does not reach later cases on the shared fixture.
        QTRY_COMPARE(m_school.rest().servedCountTo(roomPath), 1);
        QTRY_VERIFY(hvtest::restIdle());
        m_school.rest().setResponseHook({});

        KTAnswerView *panel = c.screen->answerView();
        if (quiz == QLatin1String("kept")) {
            QVERIFY(panel && panel == panelBefore);
            QCOMPARE(panel->txtAnswer()->text(), keyedBefore);
            QVERIFY(!keyedBefore.isEmpty());
            // The clock counts on from where it was.
            QVERIFY(c.screen->quizClock()->isRunning());
            // No ticks run after the snapshot, so an equal counter shows the clock was not
            // restarted from the room's limitTime.
            QCOMPARE(c.screen->quizClock()->counter(), quizCountBefore);
        } else if (quiz == QLatin1String("new")) {
            QVERIFY(panel && panel != panelBefore);
            QVERIFY(panel->txtAnswer()->text().isEmpty());
        } else {
            QVERIFY(!panel);
        }
        KTHTMLView *overlay = c.screen->htmlView();
        if (page == QLatin1String("kept"))
            QVERIFY(overlay && overlay == pageBefore);
        else if (page == QLatin1String("new"))
            QVERIFY(overlay && overlay != pageBefore);
        else
            QVERIFY(!overlay);
        if (rest == QLatin1String("kept")) {
            QVERIFY(restRunningBefore);
            QVERIFY(c.screen->restClock()->isRunning());
            QCOMPARE(c.screen->restClock()->counter(), restCountBefore);
        } else if (rest == QLatin1String("new")) {
            QVERIFY(!restRunningBefore);
            QVERIFY(c.screen->restClock()->isRunning());
            // 60 s from 3 s ago.
            QTRY_COMPARE(c.screen->restClock()->text(), QStringLiteral("00:57"));
        } else {
            QVERIFY(!c.screen->restClock()->isRunning());
        }
        QTEST(c.screen->isFullScreenMode(), "fullScreen");
        QCOMPARE(c.screen->fullScreenButton()->imageName(), c.screen->isFullScreenMode()
                                                                 ? QStringLiteral("icon_unfullscreen_normal")
                                                                 : QStringLiteral("icon_fullscreen_normal"));
        // The path is a pattern with \d+ for the id, and no row expects a stage reset.
        QCOMPARE(m_school.rest().servedCountTo(QStringLiteral("/lesson/api/v1/conferenceControls/stepStage/\\d+")),
                 stageResets);
        // Reconnecting only reads room state; it never reports a status update.
        QVERIFY(m_school.sent(QStringLiteral("/learn/api/v1/back/courseRoomInfo/updateStatus")).isEmpty());
        // Leaves full screen so the window closes in normal mode.
        if (c.screen->isFullScreenMode())
            c.screen->fullScreenButton()->click();
    }

    // A quiz shows above a web page; the page's close badge stays reachable.
    void quizAboveThePage()
    {
        ClassScreen c;
        // The javascript address is refused, so the overlay exists without a web view.
        c.screen->displayHTMLView(QStringLiteral("javascript:alert(1)"));
        KTHTMLView *overlay = c.screen->htmlView();
        QVERIFY(overlay);
        QVERIFY(!overlay->webView());
        c.screen->displayAnswerView(quiz(20));
        KTAnswerView *panel = c.screen->answerView();
        // Waits until the panel has been laid out before hit-testing.
        QTRY_VERIFY(panel->width() > 0);
        const QPoint panelCentre = panel->mapTo(c.content(), panel->rect().center());
        // Hitting the panel or one of its children at its centre shows the panel lies above the
        // page.
        QVERIFY(panel->isAncestorOf(c.content()->childAt(panelCentre)) || c.content()->childAt(panelCentre) == panel);
        QWidget *badge = overlay->badge();
        const QPoint badgeCentre = badge->mapTo(c.content(), badge->rect().center());
        // The close badge is still the topmost widget at its own centre while the quiz is shown.
        QCOMPARE(c.content()->childAt(badgeCentre), overlay->closeButton());

        // A second page replaces the first and still lies under the quiz; one close removes it.
        c.screen->displayHTMLView(QStringLiteral("https://school.example/a"));
        QVERIFY(c.screen->htmlView() != overlay);
        QVERIFY(panel->isAncestorOf(c.content()->childAt(panelCentre)) || c.content()->childAt(panelCentre) == panel);
        // One close notification removes the page.
        c.screen->closeHTMLView(KTNotification{KTHTMLView::closeNotification(), {}, {}});
        QVERIFY(!c.screen->htmlView());
        // Closing again with no page open leaves nothing shown and must not fail.
        c.screen->closeHTMLView();
        QVERIFY(!c.screen->htmlView());
    }
};

HV_TEST_MAIN(TestClassroomQuiz)
#include "tst_classroomquiz.moc"
