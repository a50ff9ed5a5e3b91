/*
 * Tests KTMeetingViewController, the classroom screen, through RecordingMeeting, a subclass whose
 * overrides write each cup, countdown, stage, quiz and web-page call into a text log instead of
 * showing it. Tests feed signalling messages to signalSocketRecivedData and saved room states to
 * restoreRoomState, then check the log, the member list, the hand button and the stage list. The
 * screen's clock is fixed at kNow, so time left in a restored quiz or rest is exact. Messages are
 * written as single-quoted JSON and converted by json(). One test uses a SchoolFixture to check
 * the REST requests sent when the restored stage holds the student himself.
 */
#include "../timetable/SchoolFixture.h"
#include "FakeSchool.h"
#include "HvTest.h"
#include "ManualSignalClock.h"
#include "classroom/KTMeetingViewController.h"
#include "classroom/KTSocketHandler.h"
#include "shell/KTUserModel.h"
#include "shell/XYLinkUtil.h"
#include "timetable/models/KTCurrentLessonModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

// The classroom screen, noting what the class events and the restore hand on to the video,
// stage, cup, countdown, quiz and web-page parts.
class RecordingMeeting : public KTMeetingViewController {
public:
    // One line per call, in the order the screen made them.
    QStringList calls;
    // The last quiz model shown, so restore can compare its option ids with its count.
    std::shared_ptr<KTAnswerModel> quiz;

    void showCupAnimation(const QJsonObject &m) override
    {
        // The count goes through QVariant, so a count sent as a number or as text logs the same.
        calls << QStringLiteral("cup %1").arg(m.value("data").toObject().value("count").toVariant().toString());
    }
    void showCountDownAnimation(qint64 s) override { calls << QStringLiteral("countdown %1").arg(s); }
    void cancelCountDownAnimation() override { calls << QStringLiteral("cancelCountdown"); }
    void layoutUpPlatform(qint64 p) override { calls << QStringLiteral("up %1").arg(p); }
    void downPlatform(qint64 p) override { calls << QStringLiteral("down %1").arg(p); }
    void displayAnswerView(const std::shared_ptr<KTAnswerModel> &m) override
    {
        quiz = m;
        calls << QStringLiteral("quiz %1 %2 %3").arg(m->answertype()).arg(m->count()).arg(m->time());
    }
    void closeAnswerView() override { calls << QStringLiteral("closeQuiz"); }
    void displayHTMLView(const QString &url) override { calls << QStringLiteral("html %1").arg(url); }
    void closeHTMLView() override { calls << QStringLiteral("closeHtml"); }
};

// Counts "course over" toasts and records whether reportSent answered true at the moment of the
// toast; with no reportSent set, that flag stays false.
struct CourseOverDelegate : KTMeetingViewControllerDelegate {
    int toasts = 0;
    bool reportSentAtToast = false;
    std::function<bool()> reportSent;
    void toastShowCourseOver() override
    {
        ++toasts;
        reportSentAtToast = reportSent && reportSent();
    }
};

// Messages are written with single quotes to keep the tables readable.
QJsonObject json(const QString &text)
{
    // Every single quote becomes a double quote, so a message here cannot hold a literal
    // apostrophe; text that fails to parse gives an empty object.
    return QJsonDocument::fromJson(QString(text).replace(QLatin1Char('\''), QLatin1Char('"')).toUtf8()).object();
}

// The fixed now, 10:00:00 at UTC+8, which is 02:00:00 UTC.
const QDateTime kNow = QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0), QTimeZone(8 * 3600));

RecordingMeeting *makeScreen()
{
    auto *made = KTBaseViewController::create<RecordingMeeting>();
    // view() builds the screen's widgets before any test touches them.
    made->view();
    // Every time-left calculation in restore reads this clock.
    made->setClock([] { return kNow; });
    return made;
}

} // namespace

class TestMeetingScreen : public QObject {
    Q_OBJECT

    SchoolFixture fixture;
    RecordingMeeting *screen = nullptr;

private slots:
    // A fresh screen per test, so logs, lists and hand state never carry over.
    void init() { screen = makeScreen(); }
    void cleanup()
    {
        delete screen;
        screen = nullptr;
    }

    // ---- Class events ----

    void handsOnEvents_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("calls");
        // Adds one row: a message text and the calls it must cause, empty for none.
        const auto row = [](const char *name, const char *message, QStringList calls) {
            QTest::newRow(name) << QString::fromUtf8(message) << calls;
        };
        row("cup", "{'event':'CUP','data':{'playerid':9100002,'count':2,'username':'Mei Lin'}}", {"cup 2"});
        row("countdown, numbers", "{'event':'COUNTDOWN','data':{'instruct':10001,'time':30}}", {"countdown 30"});
        // Instruct and time given as text are read like numbers.
        row("countdown, text", "{'event':'COUNTDOWN','data':{'instruct':'10001','time':'45'}}", {"countdown 45"});
        row("countdown cancelled", "{'event':'COUNTDOWN','data':{'instruct':10002}}", {"cancelCountdown"});
        // Only 10001 (start) and 10002 (cancel) act on a countdown.
        row("countdown, other instruct", "{'event':'COUNTDOWN','data':{'instruct':10003,'time':30}}", {});
        row("stage up, numbers", "{'event':'PLATFORM','data':{'instruct':10001,'playerid':9100002}}", {"up 9100002"});
        row("stage down, text", "{'event':'PLATFORM','data':{'instruct':'10002','playerid':'9100003'}}", {"down 9100003"});
        row("stage, other instruct", "{'event':'PLATFORM','data':{'instruct':1,'playerid':9100003}}", {});
        // The count '4' is read from text; the log prints answer type, count and time.
        row("quiz opened", "{'event':'QUESTION','data':{'instruct':10001,'answertype':30002,'count':'4','time':20,"
            "'questionid':7,'lessonid':8,'optionids':[1,2,3,4]}}", {"quiz 30002 4 20"});
        row("quiz closed, text", "{'event':'QUESTION','data':{'instruct':'10002'}}", {"closeQuiz"});
        row("quiz, other instruct", "{'event':'QUESTION','data':{'instruct':5}}", {});
        // A quiz whose data is an array is ignored.
        row("quiz, data not an object", "{'event':'QUESTION','data':[1,2]}", {});
        row("web page", "{'event':'HTML','data':{'instruct':10001,'key':'http://127.0.0.1/page.html'}}",
            {"html http://127.0.0.1/page.html"});
        row("web page closed", "{'event':'HTML','data':{'instruct':'10002'}}", {"closeHtml"});
        row("web page, no instruct", "{'event':'HTML','data':{'key':'http://x'}}", {});
        // Feedback from the server calls none of the recorded parts.
        row("feedback from the server", "{'event':'FEEDBACK','data':{'feedbacktype':40001}}", {});
        row("unknown event", "{'event':'SOMETHING','data':{'instruct':10001}}", {});
        row("no event", "{'data':{'instruct':10001,'time':3}}", {});
        row("no data", "{'event':'COUNTDOWN'}", {});
        // An event that is a number rather than text is ignored.
        row("event of another type", "{'event':5,'data':{'instruct':10001,'time':3}}", {});
    }
    void handsOnEvents()
    {
        QFETCH(QString, message);
        QFETCH(QStringList, calls);
        screen->signalSocketRecivedData(json(message));
        QCOMPARE(screen->calls, calls);
        // None of these events may touch the member list.
        QVERIFY(screen->userListArray().isEmpty());
    }

    void memberList()
    {
        // Ids may come as numbers or text; the plain string in the array is skipped.
        const QJsonObject plays = json("{'event':'PLAYS','data':[{'UserId':6000000001,'PlayId':9100001},"
            "{'UserId':'5000000201','PlayId':'9100002'},'not a member']}");
        const auto pairs = [this] {
            QStringList out;
            for (const auto &m : screen->userListArray())
                out << QStringLiteral("%1/%2").arg(m->UserId()).arg(m->PlayId());
            return out;
        };
        screen->signalSocketRecivedData(plays);
        QCOMPARE(pairs(), (QStringList{"6000000001/9100001", "5000000201/9100002"}));
        // Delivered twice, the list doubles; a join of a listed player changes nothing.
        screen->signalSocketRecivedData(plays);
        screen->signalSocketRecivedData(json("{'event':'JOIN','data':{'UserId':1,'PlayId':'9100002'}}"));
        QCOMPARE(pairs().size(), 4);
        // A new player id joins even with a listed account id.
        screen->signalSocketRecivedData(json("{'event':'JOIN','data':{'UserId':5000000201,'PlayId':9100009}}"));
        QCOMPARE(pairs().last(), QStringLiteral("5000000201/9100009"));
        // Bad shapes change nothing.
        screen->signalSocketRecivedData(json("{'event':'PLAYS','data':{'UserId':1,'PlayId':2}}"));
        screen->signalSocketRecivedData(json("{'event':'JOIN','data':[{'UserId':1,'PlayId':2}]}"));
        QCOMPARE(pairs().size(), 5);
        // A leave removes every entry of the player, given as text or number.
        screen->signalSocketRecivedData(json("{'event':'LEAVE','data':'9100002'}"));
        QCOMPARE(pairs(), (QStringList{"6000000001/9100001", "6000000001/9100001", "5000000201/9100009"}));
        // A numeric id removes both copies of 9100001, leaving only the entry added by the join.
        screen->signalSocketRecivedData(json("{'event':'LEAVE','data':9100001}"));
        QCOMPARE(pairs(), QStringList{"5000000201/9100009"});
        // After a reconnection the list stands until the server's next "PLAYS", which replaces
        // it; the one after that adds to it again.
        screen->signalSocketReconnected();
        QCOMPARE(pairs(), QStringList{"5000000201/9100009"});
        // The first PLAYS after a reconnection replaces the list: the two original members.
        screen->signalSocketRecivedData(plays);
        QCOMPARE(pairs(), (QStringList{"6000000001/9100001", "5000000201/9100002"}));
        // Later PLAYS append again: 2 + 2 = 4.
        screen->signalSocketRecivedData(plays);
        QCOMPARE(pairs().size(), 4);
    }

    void handRaising_data()
    {
        // Each step names a message in the handRaising table, except "press", which clicks the
        // hand button.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("handUp");
        QTest::addColumn<QString>("image");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("closed at first") << QStringList{} << false << "icon_hand_disable" << false;
        QTest::newRow("opened") << QStringList{"open"} << false << "icon_hand_normal" << true;
        QTest::newRow("opened as text") << QStringList{"openText"} << false << "icon_hand_normal" << true;
        QTest::newRow("raised") << QStringList{"open", "press"} << true << "icon_hand_highlight" << true;
        QTest::newRow("raised and lowered") << QStringList{"open", "press", "press"} << false << "icon_hand_normal" << true;
        // Opening again while the hand is raised keeps it raised.
        QTest::newRow("opened again while raised") << QStringList{"open", "press", "open"} << true << "icon_hand_highlight" << true;
        // Closing lowers the hand and disables the button.
        QTest::newRow("closed while raised") << QStringList{"open", "press", "close"} << false << "icon_hand_disable" << false;
        // A message for one player id leaves the class-wide state as it was.
        QTest::newRow("for one student") << QStringList{"open", "other"} << false << "icon_hand_normal" << true;
        // Only the text "-100" means the whole class; the number -100 opens nothing.
        QTest::newRow("-100 as a number") << QStringList{"number"} << false << "icon_hand_disable" << false;
        // An unknown instruct leaves the raised hand as it was.
        QTest::newRow("other instruct") << QStringList{"open", "press", "odd"} << true << "icon_hand_highlight" << true;
    }
    void handRaising()
    {
        QFETCH(QStringList, steps);
        const QHash<QString, const char *> messages{
            {"open", "{'event':'HANDUP','data':{'playerid':'-100','instruct':10001}}"},
            {"openText", "{'event':'HANDUP','data':{'playerid':'-100','instruct':'10001'}}"},
            {"close", "{'event':'HANDUP','data':{'playerid':'-100','instruct':10002}}"},
            {"other", "{'event':'HANDUP','data':{'playerid':'9100002','instruct':10002}}"},
            {"number", "{'event':'HANDUP','data':{'playerid':-100,'instruct':10001}}"},
            {"odd", "{'event':'HANDUP','data':{'playerid':'-100','instruct':10005}}"},
        };
        for (const QString &step : steps) {
            if (step == QLatin1String("press"))
                screen->handButton()->click();
            else
                screen->signalSocketRecivedData(json(messages.value(step)));
        }
        // QTEST compares with the current row's column of that name.
        QTEST(screen->isHandUp(), "handUp");
        QTEST(screen->handButton()->imageName(), "image");
        QTEST(screen->handButton()->isEnabled(), "enabled");
    }

    void badgesReplaceEachOther()
    {
        screen->view()->resize(1000, 700);
        screen->signalSocketRecivedData(json("{'event':'HANDUP','data':{'playerid':'-100','instruct':10001}}"));
        // Opening hand raising and pressing once puts up one response view.
        screen->handButton()->click();
        QPointer<QWidget> first = screen->arrResponseView().value(0);
        QVERIFY(first);
        // A second press replaces it, so the list still holds one view and the first is destroyed,
        // which nulls its QPointer.
        screen->handButton()->click();
        QCOMPARE(screen->arrResponseView().size(), 1);
        QPointer<QWidget> second = screen->arrResponseView().value(0);
        QTRY_VERIFY(!first);
        // The first one's delayed removal leaves the second in place; its own removes it.
        QVERIFY(second);
        // The second view's own delayed removal can take longer than the default 5 s that QTRY
        // waits.
        QTRY_VERIFY_WITH_TIMEOUT(!second, 6000);
        QVERIFY(screen->arrResponseView().isEmpty());
    }

    void fullScreenAndEsc_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("Esc") << "esc" << false;
        QTest::newRow("another key") << "key" << true;
        QTest::newRow("the button again") << "button" << false;
        QTest::newRow("hand raising for one student") << "handup" << false;
        QTest::newRow("closed by the window manager") << "close" << false;
        // Every window is closed so when the application quits: refused, it would cancel the quit.
        QTest::newRow("closed by the client itself") << "client close" << false;
    }
    void fullScreenAndEsc()
    {
        QFETCH(QString, action);
        auto lesson = std::make_shared<KTLessonModel>();
        // A separate classroom with a lesson model set before view(), deleted at the end of the
        // test.
        auto *classroom = KTBaseViewController::create<RecordingMeeting>();
        classroom->setLessonModel(lesson);
        classroom->view();
        QWidget *video = classroom->mainVideoContainerView();
        // Esc outside full screen changes nothing.
        QTest::keyClick(video, Qt::Key_Escape);
        QVERIFY(!classroom->isFullScreenMode());
        // Outside full screen the video has a non-empty mask, its rounded corners.
        QVERIFY(!classroom->mainVideoView()->mask().isEmpty());
        classroom->fullScreenButton()->click();
        QVERIFY(classroom->isFullScreenMode());
        QVERIFY(classroom->titleContainerView()->isHidden());
        // Filling the screen, the video keeps square corners.
        QTRY_VERIFY(classroom->mainVideoView()->mask().isEmpty());
        QCOMPARE(classroom->fullScreenButton()->imageName(), QStringLiteral("icon_unfullscreen_normal"));
        if (action == QLatin1String("esc"))
            QTest::keyClick(video, Qt::Key_Escape);
        else if (action == QLatin1String("key"))
            QTest::keyClick(video, Qt::Key_A);
        else if (action == QLatin1String("button"))
            classroom->fullScreenButton()->click();
        else if (action == QLatin1String("close")) {
            QCloseEvent close;
            // A close from the window manager while in full screen is refused and the video stays
            // visible; the row expects full screen to end afterwards.
            QCoreApplication::sendEvent(video->windowHandle(), &close);
            QVERIFY(!close.isAccepted());
            QVERIFY(video->isVisible());
        } else if (action == QLatin1String("client close"))
            QVERIFY(video->close());
        else
            classroom->signalSocketRecivedData(json("{'event':'HANDUP','data':{'playerid':'9100002','instruct':10001}}"));
        QFETCH(bool, fullScreen);
        // Polled, since leaving full screen need not happen at once.
        QTRY_COMPARE(classroom->isFullScreenMode(), fullScreen);
        QVERIFY(!video->isHidden());
        // The title bar is hidden exactly while in full screen.
        QCOMPARE(classroom->titleContainerView()->isHidden(), classroom->isFullScreenMode());
        QCOMPARE(classroom->fullScreenButton()->imageName(),
                 classroom->isFullScreenMode() ? QStringLiteral("icon_unfullscreen_normal")
                                               : QStringLiteral("icon_fullscreen_normal"));
        // The video is a window of its own only in full screen.
        QCOMPARE(video->isWindow(), classroom->isFullScreenMode());
        delete classroom;
    }

    // ---- Restore ----

    void restore_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("handOpen");
        QTest::addColumn<int>("staged");
        // kNow is 10:00:00 +08:00.
        const auto quiz = [](const char *question, const char *created = "2026-03-02T09:59:35+0800") {
            return QStringLiteral("{'status':1,'startQuestionRecord':{'questionId':7,'lessonId':'8','paperId':9,"
                "'createTime':'%1','question':%2}}").arg(created, question);
        };
        QTest::newRow("hand open") << "{'handStatus':true,'status':0}" << QStringList{} << true << 0;
        // A hand status of 1 counts as open, like true.
        QTest::newRow("hand open as number") << "{'handStatus':1}" << QStringList{} << true << 0;
        QTest::newRow("nothing") << "{}" << QStringList{} << false << 0;
        // A 50 s limit less 25 s elapsed leaves 25; type 1 shows as answer type 30002 with its
        // three options.
        QTest::newRow("quiz, 25 s left")
            << quiz("{'type':1,'optionList':[{'id':11},{'id':12},{'id':13}],'limitTime':50}")
            << QStringList{"quiz 30002 3 25"} << false << 0;
        // 01:59:35Z is the same moment as 09:59:35 +08:00, so again 25 s remain.
        QTest::newRow("quiz, same moment in UTC")
            << quiz("{'type':3,'optionList':[{'id':11}],'limitTime':50}", "2026-03-02T01:59:35Z")
            << QStringList{"quiz 30003 1 25"} << false << 0;
        // A quiz already answered is not shown again.
        QTest::newRow("quiz answered")
            << quiz("{'type':0,'optionList':[{'id':11},{'id':12}],'limitTime':60,'hasAnswer':true}")
            << QStringList{} << false << 0;
        // A negative limit means untimed: it is shown with time 0, however long ago it began.
        QTest::newRow("quiz untimed, long ago")
            << quiz("{'type':2,'optionList':[{'id':11},{'id':12}],'limitTime':-100}", "2020-01-01T00:00:00+0800")
            << QStringList{"quiz 30001 2 0"} << false << 0;
        // 25 s limit less 25 s elapsed leaves nothing, so the quiz is not shown.
        QTest::newRow("quiz expired")
            << quiz("{'type':0,'optionList':[{'id':11},{'id':12}],'limitTime':25}") << QStringList{} << false << 0;
        // A start that cannot be read shows nothing.
        QTest::newRow("quiz, unreadable start")
            << quiz("{'type':0,'optionList':[{'id':11}],'limitTime':60}", "yesterday") << QStringList{} << false << 0;
        QTest::newRow("quiz without options")
            << quiz("{'type':0,'optionList':[],'limitTime':-100}") << QStringList{} << false << 0;
        // Status 3 with another account on stage adds one stage entry and sets hasUpPlatformer.
        QTest::newRow("other on stage") << "{'status':3,'onStageRecordDO':{'userId':'5000000201'}}"
                                        << QStringList{} << false << 1;
        // Begun 60 s before kNow with 80 s to run: 20 s left.
        QTest::newRow("rest, 20 s left")
            << "{'status':4,'takeRestRecordDO':{'createTime':'2026-03-02T09:59:00+0800','restDuration':80}}"
            << QStringList{"countdown 20"} << false << 0;
        // Status may be text; 120 s from 09:58:00 ends exactly at kNow, so nothing is left.
        QTest::newRow("rest over")
            << "{'status':'4','takeRestRecordDO':{'createTime':'2026-03-02T09:58:00+0800','restDuration':120}}"
            << QStringList{} << false << 0;
        QTest::newRow("web page") << "{'status':5,'startHtmlRecordDO':{'htmlUrl':'http://127.0.0.1/p.html'}}"
                                  << QStringList{"html http://127.0.0.1/p.html"} << false << 0;
        QTest::newRow("web page without address") << "{'status':5,'startHtmlRecordDO':{}}" << QStringList{}
                                                  << false << 0;
        // Status 2 restores nothing.
        QTest::newRow("unknown status") << "{'status':2}" << QStringList{} << false << 0;
    }
    void restore()
    {
        QFETCH(QString, data);
        // The student's own account is 5000000123, so 5000000201 on stage is someone else.
        KTUserModel::sharedInstance().setId(5000000123);
        // The singleton's flag is reset per row, as the check below must see only this row's
        // restore.
        XYLinkUtil::sharedInstance().setHasUpPlatformer(false);
        screen->restoreRoomState(json(data));
        QTEST(screen->calls, "calls");
        QTEST(screen->handButton()->isEnabled(), "handOpen");
        QFETCH(int, staged);
        QCOMPARE(screen->upPlatformUserArray().size(), staged);
        QCOMPARE(XYLinkUtil::sharedInstance().hasUpPlatformer(), staged > 0);
        if (staged)
            QCOMPARE(screen->upPlatformUserArray().first(), (KTUpPlatformEntry{false, 5000000201}));
        if (screen->quiz)
            QCOMPARE(screen->quiz->optionids().size(), screen->quiz->count());
    }

    // The time left is the exact time, in milliseconds, cut to whole seconds only at the end: a
    // quiz or a rest with under a second left is over. Extreme durations stop at the ends of
    // the range instead of wrapping round.
    void restoreTimeLeft_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("laterMs"); // now is kNow plus this
        QTest::addColumn<QStringList>("calls");
        // Begun 09:59:35, 25 s before kNow.
        const auto quiz = [](int limit) {
            return QStringLiteral("{'status':1,'startQuestionRecord':{'questionId':7,'lessonId':8,"
                                  "'createTime':'2026-03-02T09:59:35+0800','question':{'type':0,"
                                  "'optionList':[{'id':11}],'limitTime':%1}}}").arg(limit);
        };
        const auto rest = [](const char *created, const char *duration) {
            return QStringLiteral("{'status':4,'takeRestRecordDO':{'createTime':'%1','restDuration':%2}}")
                .arg(QLatin1String(created), QLatin1String(duration));
        };
        // The computer's clock behind the server's: the span began "in the future", and has no
        // more left than its own length.
        const auto quizAt = [](const char *created, int limit) {
            return QStringLiteral("{'status':1,'startQuestionRecord':{'questionId':7,'lessonId':8,"
                                  "'createTime':'%1','question':{'type':0,'optionList':[{'id':11}],'limitTime':%2}}}")
                .arg(QLatin1String(created)).arg(limit);
        };
        // Begun 5 s after kNow, yet 30 s is shown, not 35: never more than the quiz's own limit.
        QTest::newRow("quiz of 30 s, begun 5 s ahead") << quizAt("2026-03-02T10:00:05+0800", 30) << 0
                                                       << QStringList{"quiz 30001 1 30"};
        // Likewise the rest shows its full 60 s, not 70.
        QTest::newRow("rest of 60 s, begun 10 s ahead") << rest("2026-03-02T10:00:10+0800", "60") << 0
                                                        << QStringList{"countdown 60"};
        // 26000 − 25000 − 400 = 600 ms, which cuts to 0 s, so no quiz.
        QTest::newRow("quiz, 0.6 s left") << quiz(26) << 400 << QStringList{};
        // 27000 − 25400 = 1600 ms, cut to 1 s.
        QTest::newRow("quiz, 1.6 s left") << quiz(27) << 400 << QStringList{"quiz 30001 1 1"};
        // 26000 − 25000 = 1000 ms, exactly 1 s, is still shown.
        QTest::newRow("quiz, exactly 1 s left") << quiz(26) << 0 << QStringList{"quiz 30001 1 1"};
        // Rest begun 60 s before: 61000 − 60400 = 600 ms, so no countdown.
        QTest::newRow("rest, 0.6 s left") << rest("2026-03-02T09:59:00+0800", "61") << 400 << QStringList{};
        // 81000 − 60400 = 20600 ms, cut to 20 s.
        QTest::newRow("rest, 20.6 s left") << rest("2026-03-02T09:59:00+0800", "81") << 400
                                           << QStringList{"countdown 20"};
        // The text '80.0' reads as 80 s, leaving 20.
        QTest::newRow("rest, duration as text with a fraction")
            << rest("2026-03-02T09:59:00+0800", "'80.0'") << 0 << QStringList{"countdown 20"};
        // The smallest qint64 duration does not wrap round into a large positive time.
        QTest::newRow("rest, smallest duration") << rest("2026-03-02T09:59:00+0800", "'-9223372036854775808'") << 0
                                                 << QStringList{};
        // A duration of −1e30 shows nothing too.
        QTest::newRow("rest, -1e30") << rest("2026-03-02T09:59:00+0800", "-1e30") << 0 << QStringList{};
        // With an unreadable start, neither extreme duration shows a countdown.
        QTest::newRow("rest, smallest duration, unreadable start")
            << rest("yesterday", "'-9223372036854775808'") << 0 << QStringList{};
        QTest::newRow("rest, largest duration, unreadable start")
            << rest("yesterday", "9223372036854775807") << 0 << QStringList{};
        // Milliseconds stop at the top of qint64: 9223372036854775807 ms.
        QTest::newRow("rest, largest duration, started in the future")
            << rest("2099-01-01T00:00:00+0800", "9223372036854775807") << 0
            << QStringList{"countdown 9223372036854775"};
        // 1e30 s is held at 9223372036854775807 ms, which cuts to 9223372036854775 s, the same as
        // the largest qint64 duration.
        QTest::newRow("rest, 1e30, started in the future")
            << rest("2099-01-01T00:00:00+0800", "1e30") << 0 << QStringList{"countdown 9223372036854775"};
    }
    void restoreTimeLeft()
    {
        QFETCH(QString, data);
        QFETCH(int, laterMs);
        // The clock runs laterMs after kNow for this row only.
        screen->setClock([laterMs] { return kNow.addMSecs(laterMs); });
        screen->restoreRoomState(json(data));
        QTEST(screen->calls, "calls");
    }

    void restoreSelfOnStageResetsTheRoom()
    {
        // The fixture's fake school serves the REST calls this test checks.
        QVERIFY(fixture.start());
        auto lesson = std::make_shared<KTLessonModel>();
        lesson->setId(8000000101);
        screen->setLessonModel(lesson);
        const QString self = QString::number(fixture.school->student().id);
        // The student's own id on stage: the screen resets the room instead of adding a stage
        // entry.
        screen->restoreRoomState({{"status", 3}, {"onStageRecordDO", QJsonObject{{"userId", self}}}});
        // Waits until the stage reset for lesson 8000000101 has been served once.
        QTRY_COMPARE(fixture.rest().servedCountTo("/lesson/api/v1/conferenceControls/stepStage/8000000101"), 1);
        const auto status = fixture.sent("/learn/api/v1/back/courseRoomInfo/updateStatus");
        QCOMPARE(status.size(), 1);
        QCOMPARE(SchoolFixture::body(status.first()),
                 (QJsonObject{{"handStatus", 0}, {"lessonId", 8000000101LL}, {"status", 0}}));
        const auto stage = fixture.sent("/lesson/api/v1/conferenceControls/stepStage/8000000101");
        QCOMPARE(SchoolFixture::body(stage.first()), (QJsonObject{{"lessonId", 8000000101LL}}));
        // The status reset was answered before the stage reset went out.
        QVERIFY(fixture.rest().servedCountTo("/learn/api/v1/back/courseRoomInfo/updateStatus") == 1);
        // The student's own record never goes into the stage list, and nothing is shown.
        QVERIFY(screen->upPlatformUserArray().isEmpty());
        QVERIFY(screen->calls.isEmpty());
    }
};

QTEST_MAIN(TestMeetingScreen)
#include "tst_meetingscreen.moc"
