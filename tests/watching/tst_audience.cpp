/*
 * Drives the live-stream audience screen through joining, room and player events, chat, members,
 * full screen, leaving and layout, against the fixture school's room service and stream and the zs
 * engine script, whose deliveries, recorded calls and playing state the tests read. init resets zs
 * and turns its recording on, restores the stream address and clears the school's rooms, requests
 * and toasts, so each test starts empty. Most tests open the screen with openSettled, which waits
 * until the room is joined and the stream plays, then flushes and clears the records so that only
 * the test's own calls count. cleanup pops to the root and waits for the engine to be destroyed
 * and the REST side to go idle. deliver turns short text commands into engine deliveries, so data
 * rows can list events as strings.
 */
#include "../materials/MaterialsFixture.h"
#include "../timetable/SchoolFixture.h"
#include "Seed.h"
#include "WatchServers.h"
#include "platform/KTJsonModel.h"
#include "shell/KTBundle.h"
#include "watching/KTAudienceViewController.h"

#include <ZegoExpressScript/ZegoExpressScript.h>

#include <QJsonObject>
#include <QLabel>
#include <QScopeGuard>
#include <QTextDocument>

using namespace fake::seed;
namespace zs = ZegoExpressScript;

namespace {

// The room ID is the running-stream lesson's number as text. Every delivery, recorded call and
// playing-stream lookup below is keyed by it.
const QString kRoom = QString::number(kLessonRunningStream);

// "add 7 Lin", "del 7 Lin", "state 2 0", "frame", "media 2" → deliveries through the engine.
void deliver(const QStringList &events)
{
    // Each command is split on single spaces. For "add" and "del", p[1] is the user ID and p[2]
    // the name, so a name must hold no space. Any further words are ignored, and so is an unknown
    // first word.
    for (const QString &event : events) {
        // "state" takes a room state number and an error code, and "media" a player event number.
        // For example, "state 2 0" delivers state 2 with no error.
        const QStringList p = event.split(QLatin1Char(' '));
        if (p[0] == QLatin1String("add") || p[0] == QLatin1String("del"))
            zs::deliverRoomUserUpdate(p[0] == QLatin1String("add") ? ZegoUpdateTypeAdd : ZegoUpdateTypeDelete,
                                      {ZegoUser::userWithUserID(p[1], p[2])}, kRoom);
        else if (p[0] == QLatin1String("state"))
            zs::deliverRoomState(ZegoRoomState(p[1].toInt()), p[2].toInt(), kRoom);
        else if (p[0] == QLatin1String("frame"))
            zs::deliverFirstFrame(kRoom);
        else if (p[0] == QLatin1String("media"))
            zs::deliverMediaEvent(ZegoPlayerMediaEvent(p[1].toInt()), kRoom);
    }
    // flush hands the queued deliveries to the screen before the caller checks anything. Because
    // QVERIFY returns from the function it is in, a failure ends only deliver; QTest still records
    // it as a failure.
    QVERIFY(zs::flush());
}

// Renders each chat row as "<type> <plain text>", for example "2 Mei:  " for a received empty
// message. The tests below use type 1 for entry lines, 2 for received messages and 3 for the
// student's own messages.
QStringList lineTexts(const KTAudienceViewController *screen)
{
    QStringList out;
    for (const KTBroadcastTableCellView *row : screen->messageList())
        out << QString::number(row->model().type) + QLatin1Char(' ') + row->plainText();
    return out;
}

} // namespace

// The live-stream audience screen against the demo school's room service and stream.
class TestAudience : public QObject {
    Q_OBJECT

    SchoolFixture m_fixture;
    // Hosts the main window and its navigation stack. Pushing, popping, depth and the captured
    // toasts all go through it.
    MainWindowHost m_host;
    // The configured stream address, saved once in initTestCase. init writes it back because some
    // tests clear it or point it at a local server.
    QString m_streamUrl;

    // Builds a new lesson model from the fixture lesson's JSON, then sets the spectator list on
    // that model. Tests can therefore change spectators or the name without editing the school's
    // lesson.
    std::shared_ptr<KTLessonModel> lesson(const QList<qint64> &spectators = {})
    {
        auto l = KTJsonModel::sharedFromJson<KTLessonModel>(m_fixture.school->lesson(kLessonRunningStream)->toJson());
        l->setSpectator_student_id_list(spectators);
        return l;
    }

    // initWithModel returns the base controller type, so the result is cast back. Pushing it onto
    // the host's stack is what shows the screen and starts the joining.
    KTAudienceViewController *open(const std::shared_ptr<KTLessonModel> &l)
    {
        auto *screen = static_cast<KTAudienceViewController *>(KTAudienceViewController::initWithModel(l));
        m_host.push(screen);
        return screen;
    }

    // Opened and in the room, with every report of the joining handed over.
    KTAudienceViewController *openSettled(const QList<qint64> &spectators = {})
    {
        // Each QTRY macro sits in a lambda because it expands to a bare return on failure, which
        // only compiles inside a function returning void.
        KTAudienceViewController *screen = open(lesson(spectators));
        [&] { QTRY_VERIFY(zs::isRoomConnected()); }();
        [&] { QTRY_VERIFY(zs::playingStreams().contains(kRoom)); }();
        // Hands over the queued reports of the joining, then clears the records. After this,
        // counts such as startPlayingStream calls reflect only what the test itself caused.
        zs::flush();
        zs::clearRecords();
        return screen;
    }

    QString nickname() const { return m_fixture.school->student().nickname; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fixture.start());
        QVERIFY(m_host.start());
        // Read after the fixture has started, so the saved address is the one the school set up.
        m_streamUrl = KTSettings::sharedInstance().zegoStreamUrl;
    }

    void cleanupTestCase() { m_host.stop(); }

    void init()
    {
        // Runs before every test, so no engine state, recording, room membership, REST request or
        // toast carries over from the previous test.
        zs::reset();
        zs::setRecording(true);
        KTSettings::sharedInstance().zegoStreamUrl = m_streamUrl;
        // Forces reachability to online; offlineAtAppearanceToasts turns this override off for its
        // own run.
        KTReachability::sharedInstance().setOverride(true);
        m_fixture.school->rooms().forgetRooms();
        m_fixture.rest().clearRequests();
        m_host.takeToasts();
    }

    void cleanup()
    {
        // Popping to the root leaves the room. Each test therefore ends only once the engine is
        // destroyed and no REST request is still outstanding.
        m_host.popToRoot();
        QTRY_VERIFY(!zs::isEngineCreated());
        QVERIFY(hvtest::restIdle());
    }

    void joinsTheRoomReportsAndPlays()
    {
        // Pushes directly instead of using open, so the loading picture can be checked before the
        // event loop gets a turn.
        auto *screen = static_cast<KTAudienceViewController *>(KTAudienceViewController::initWithModel(lesson()));
        m_host.stack()->pushViewController(screen);
        // The loading picture shows until the first frame; checked before the event loop runs,
        // since the local stream's first frame may come while the push is still animating.
        QVERIFY(!screen->viewLoading()->isHidden());
        QTRY_VERIFY(!m_host.stack()->isAnimating());
        // Exactly one observer report is sent. The pattern on the next line is looser but matches
        // that same request.
        QTRY_COMPARE(m_fixture.sent(QStringLiteral(".*/learningLesson/saveLessonObserver")).size(), 1);
        const QJsonObject body = SchoolFixture::body(m_fixture.sent(QStringLiteral(".*/saveLessonObserver")).first());
        // Both IDs must be JSON numbers, not strings, before their values are compared with the
        // lesson and the student.
        QVERIFY(body.value(QStringLiteral("lessonId")).isDouble());
        QVERIFY(body.value(QStringLiteral("studentId")).isDouble());
        QCOMPARE(body.value(QStringLiteral("lessonId")).toInteger(), kLessonRunningStream);
        QCOMPARE(body.value(QStringLiteral("studentId")).toInteger(), m_fixture.school->student().id);

        // The first four recorded operations, in this order. For example, logging into the room
        // before the engine is configured and created would fail this check.
        QCOMPARE(zs::recordedOperations().mid(0, 4),
                 (QStringList{QStringLiteral("setEngineConfig"), QStringLiteral("createEngineWithAppID"),
                              QStringLiteral("enableCheckPoc"), QStringLiteral("loginRoom")}));
        // Argument 0 is the app ID from settings, compared as an unsigned number; the remaining
        // four flags follow it.
        const QVariantList create = zs::recordedCalls(QStringLiteral("createEngineWithAppID")).first().arguments;
        QCOMPARE(create.value(0).toUInt(), KTSettings::sharedInstance().zegoAppId.toUInt());
        QCOMPARE(create.mid(1), (QVariantList{true, false, int(ZegoScenarioLive), true}));
        // Log in with the room ID, the student's ID as text, the nickname and true.
        QCOMPARE(zs::recordedCalls(QStringLiteral("loginRoom")).first().arguments,
                 (QVariantList{kRoom, QString::number(m_fixture.school->student().id), nickname(), true}));

        // The stream of the demo school plays into the video view and the loading picture goes.
        QTRY_VERIFY(zs::playingStreams().contains(kRoom));
        QCOMPARE(zs::playingView(kRoom), screen->viewVideo());
        // Arguments from index 2 on are the view mode and 0; the first two are not checked here.
        const QVariantList play = zs::recordedCalls(QStringLiteral("startPlayingStream")).first().arguments;
        QCOMPARE(play.mid(2), (QVariantList{int(ZegoViewModeScaleToFill), 0}));
        // Real frames from the local stream can take a while, so this waits up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(zs::framesReceived(kRoom) > 0, 20000);
        QTRY_VERIFY(!screen->viewLoading()->isVisible());
        // Right after joining, only the student is counted and listed.
        QCOMPARE(screen->onlineCount(), 1);
        QCOMPARE(screen->allMemberList(), QStringList{nickname()});
    }

    // "starts" is how many startPlayingStream calls the events cause after settling, and "loading"
    // is whether the loading picture shows afterwards. For example, "frame" then "media 2" shows
    // loading again, and a following "media 3" hides it. A disconnect with a nonzero error code
    // leaves it hidden.
    void roomStateAndPlayerEvents_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("starts");
        QTest::addColumn<bool>("loading");
        QTest::newRow("connecting starts nothing") << QStringList{"state 1 0"} << 0 << true;
        QTest::newRow("connected with an error starts nothing") << QStringList{"state 2 1002051"} << 0 << true;
        QTest::newRow("connected again plays again") << QStringList{"state 2 0"} << 1 << true;
        QTest::newRow("first frame") << QStringList{"frame"} << 0 << false;
        QTest::newRow("break") << QStringList{"frame", "media 2"} << 0 << true;
        QTest::newRow("break and resume") << QStringList{"frame", "media 2", "media 3"} << 0 << false;
        QTest::newRow("sound events change nothing") << QStringList{"frame", "media 0", "media 1", "media 7"} << 0 << false;
        QTest::newRow("disconnected shows loading") << QStringList{"frame", "state 0 0"} << 0 << true;
        QTest::newRow("disconnected with an error changes nothing") << QStringList{"frame", "state 0 1002050"} << 0
                                                                     << false;
    }
    void roomStateAndPlayerEvents()
    {
        QFETCH(QStringList, events);
        QFETCH(int, starts);
        QFETCH(bool, loading);
        // No stream address: the real player shows nothing, so only the deliveries count.
        KTSettings::sharedInstance().zegoStreamUrl.clear();
        KTAudienceViewController *screen = openSettled();
        // No frame has come yet, so loading still shows after settling.
        QVERIFY(screen->viewLoading()->isVisible());
        deliver(events);
        // Counted only since openSettled cleared the records, so the starts made while joining are
        // excluded.
        QCOMPARE(zs::recordedCalls(QStringLiteral("startPlayingStream")).size(), starts);
        QCOMPARE(screen->viewLoading()->isVisible(), loading);
    }

    void watchOnlyMode_data()
    {
        QTest::addColumn<QList<qint64>>("spectators");
        QTest::addColumn<bool>("onlyWatch");
        // Must equal the fixture student's ID, which the test itself checks before using the rows.
        const qint64 me = 5000000123;
        QTest::newRow("second entry") << QList<qint64>{12, me} << true;
        QTest::newRow("not listed") << QList<qint64>{12, 13} << false;
        QTest::newRow("empty list") << QList<qint64>{} << false;
    }
    void watchOnlyMode()
    {
        QFETCH(QList<qint64>, spectators);
        QFETCH(bool, onlyWatch);
        // Guards the data rows: "second entry" only means the student if this ID matches.
        QCOMPARE(m_fixture.school->student().id, qint64(5000000123));
        KTAudienceViewController *screen = openSettled(spectators);
        QCOMPARE(screen->bOnlyWatch(), onlyWatch);
        // In watch-only mode the student is neither counted nor listed. The message field, send
        // button and counter are never created.
        QCOMPARE(screen->onlineCount(), onlyWatch ? 0 : 1);
        QCOMPARE(screen->allMemberList(), onlyWatch ? QStringList() : QStringList{nickname()});
        QCOMPARE(screen->txtMsg() == nullptr, onlyWatch);
        QCOMPARE(screen->btnSendMsg() == nullptr, onlyWatch);
        QCOMPARE(screen->txtLimit() == nullptr, onlyWatch);
        const QRect list = screen->msgTableView()->geometry();
        // QRect::bottom is top + height - 1, so in watch-only mode the list reaches the chat
        // view's last pixel row. Otherwise it ends just above the message field.
        if (onlyWatch)
            QCOMPARE(list.bottom(), screen->viewIMChat()->height() - 1);
        else
            QCOMPARE(list.bottom() + 1, screen->txtMsg()->geometry().top());
        QVERIFY(list.top() > screen->viewNoticeContainer()->geometry().bottom());
    }

    // "others" are the members listed after the student, and "entryLines" counts entry lines in
    // the chat. For example, adding 7 Lin, 8 Lin and 9 Mei gives three lines. Removing 7 then
    // leaves Lin and Mei, and removals add no line. A repeated "add 7 Lin" lists Lin once and
    // gives one line.
    void roomUsersFeedChatAndMembers_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<int>("entryLines");
        QTest::newRow("one enters") << QStringList{"add 7 Lin"} << QStringList{"Lin"} << 1;
        QTest::newRow("enters and leaves") << QStringList{"add 7 Lin", "del 7 Lin"} << QStringList{} << 1;
        QTest::newRow("one of two of one name leaves")
            << QStringList{"add 7 Lin", "add 8 Lin", "add 9 Mei", "del 7 Lin"} << QStringList{"Lin", "Mei"} << 3;
        QTest::newRow("unknown leaves") << QStringList{"add 7 Lin", "del 99 Lin"} << QStringList{"Lin"} << 1;
        QTest::newRow("listed again after a reconnect") << QStringList{"add 7 Lin", "add 7 Lin"} << QStringList{"Lin"} << 1;
        QTest::newRow("spectator skipped") << QStringList{"add 12 Spy", "add 7 Lin", "del 12 Spy"} << QStringList{"Lin"}
                                           << 1;
    }
    void roomUsersFeedChatAndMembers()
    {
        QFETCH(QStringList, events);
        QFETCH(QStringList, others);
        QFETCH(int, entryLines);
        // Opens with 12 as a spectator, so in the "spectator skipped" row user 12 is neither
        // listed nor announced, and its removal changes nothing.
        KTAudienceViewController *screen = openSettled({12});
        deliver(events);
        QCOMPARE(screen->allMemberList(), QStringList{nickname()} + others);
        QCOMPARE(screen->onlineCount(), 1 + others.size());
        QCOMPARE(screen->messageList().size(), entryLines);
        // Every line here is an entry line of type 1 with the localized entering text.
        for (const KTBroadcastTableCellView *row : screen->messageList()) {
            QCOMPARE(row->model().type, 1);
            QCOMPARE(row->model().message, KTLocalizedString(QStringLiteral("CHAT_ENTERCLASS")));
        }
        // The member button's label ends with the total in brackets, for example "(3)" for the
        // student and two others.
        QVERIFY(screen->btnMember()->text().endsWith(QStringLiteral("(%1)").arg(1 + others.size())));
    }

    // Names and messages of others are text, never markup.
    void receivedMessagesArePlainText()
    {
        KTAudienceViewController *screen = openSettled();
        ZegoBroadcastMessageInfo info;
        info.message = QStringLiteral("<b>hi</b> & <img src=x>");
        info.fromUser = ZegoUser::userWithUserID(QStringLiteral("7"), QStringLiteral("<i>Lin</i>"));
        ZegoBroadcastMessageInfo empty;
        empty.fromUser = ZegoUser::userWithUserID(QStringLiteral("8"), QStringLiteral("Mei"));
        zs::deliverBroadcastMessages({info, empty}, kRoom);
        QVERIFY(zs::flush());
        // Received rows read "name:  message" with two spaces, and markup stays literal. An empty
        // message still gives the name and separator, as in "Mei:  ".
        QCOMPARE(lineTexts(screen), (QStringList{QStringLiteral("2 <i>Lin</i>:  <b>hi</b> & <img src=x>"),
                                                 QStringLiteral("2 Mei:  ")}));
        // Entry lines read "name   " (three spaces) followed by the localized entering text, again
        // with the markup kept as text.
        deliver({"add 9 <u>Ann</u>"});
        QCOMPARE(lineTexts(screen).last(),
                 QStringLiteral("1 <u>Ann</u>   ") + KTLocalizedString(QStringLiteral("CHAT_ENTERCLASS")));
        // Page 2 is the member list. Item 0 is the student, so the new member is item 1.
        screen->switchIMView(2);
        QCOMPARE(screen->memberTableView()->item(1)->text(), QStringLiteral("<u>Ann</u>"));
    }

    // Text made only of blanks is still sent. Only an empty field sends nothing.
    void sendingThroughTheField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sent");
        QTest::newRow("text") << "hello room" << true;
        QTest::newRow("blanks") << "   " << true;
        QTest::newRow("empty") << "" << false;
    }
    void sendingThroughTheField()
    {
        QFETCH(QString, typed);
        QFETCH(bool, sent);
        KTAudienceViewController *screen = openSettled();
        QTest::keyClicks(screen->txtMsg(), typed);
        // The counter reads "<characters typed>/45", for example "10/45" for "hello room".
        QCOMPARE(screen->txtLimit()->text(), QStringLiteral("%1/45").arg(typed.size()));
        QTest::keyClick(screen->txtMsg(), Qt::Key_Return);
        // Return empties the field and resets the counter whether or not anything was sent.
        QCOMPARE(screen->txtMsg()->text(), QString());
        QCOMPARE(screen->txtLimit()->text(), QStringLiteral("0/45"));
        if (!sent) {
            QVERIFY(screen->messageList().isEmpty());
            QVERIFY(zs::recordedCalls(QStringLiteral("sendBroadcastMessage")).isEmpty());
            return;
        }
        // The student's own message appears as a type 3 line under the nickname.
        QCOMPARE(lineTexts(screen), QStringList{QStringLiteral("3 %1:  %2").arg(nickname(), typed)});
        QCOMPARE(zs::recordedCalls(QStringLiteral("sendBroadcastMessage")).first().arguments,
                 (QVariantList{typed, kRoom}));
        // The room service passed it on, and it was not marked as failed.
        QTRY_COMPARE(m_fixture.school->rooms().messages(kRoom).size(), 1);
        QCOMPARE(m_fixture.school->rooms().messages(kRoom).first().text, typed);
        // Flushes first, so a failure report, if one came, would already have reached the row.
        QVERIFY(zs::flush());
        QVERIFY(!screen->messageList().first()->sendFailed());
    }

    void typingPastTheLimit()
    {
        KTAudienceViewController *screen = openSettled();
        // After 44 characters the emoji, which is two UTF-16 units, would make 46 units against a
        // limit of 45. It is refused whole rather than cut to one unit.
        QTest::keyClicks(screen->txtMsg(), QString(44, QLatin1Char('a')));
        screen->txtMsg()->insert(QString::fromUtf8("😀"));
        QCOMPARE(screen->txtMsg()->text(), QString(44, QLatin1Char('a')));
        QCOMPARE(screen->txtLimit()->text(), QStringLiteral("44/45"));
        // Only "b" fits: it brings the field to 45, and "c" is dropped.
        QTest::keyClicks(screen->txtMsg(), QStringLiteral("bc"));
        QCOMPARE(screen->txtMsg()->text(), QString(44, QLatin1Char('a')) + QLatin1Char('b'));
        QCOMPARE(screen->txtLimit()->text(), QStringLiteral("45/45"));
    }

    // A message the room never took says so.
    void aFailedSendIsShown()
    {
        auto *screen = static_cast<KTAudienceViewController *>(KTAudienceViewController::initWithModel(lesson()));
        // Touching the view builds the screen and logs in before it is pushed. The send on the
        // next lines therefore happens before the room can have answered.
        screen->view(); // logs in; the room cannot have answered yet
        screen->txtMsg()->setText(QStringLiteral("too early"));
        screen->sendIMBroadcastMessage();
        m_host.push(screen);
        // The line is shown at once and only later marked as failed, with the localized failure
        // text in its plain text.
        QCOMPARE(screen->messageList().size(), 1);
        QTRY_VERIFY(screen->messageList().first()->sendFailed());
        QVERIFY(screen->messageList().first()->plainText().contains(KTLocalizedString(QStringLiteral("CHAT_SEND_FAILED"))));
    }

    // A classmate in the demo school's room: seen entering, heard, and hearing the student.
    void talksWithAClassmateThroughTheRoomService()
    {
        fake::RoomRelay &rooms = m_fixture.school->rooms();
        // The visitor is in the room before the screen opens, so the classmate comes from the
        // joining itself, not from a later delivery.
        rooms.addVisitor(kRoom, {QStringLiteral("5000000124"), QStringLiteral("Classmate")});
        KTAudienceViewController *screen = open(lesson());
        QTRY_COMPARE(screen->allMemberList(), (QStringList{nickname(), QStringLiteral("Classmate")}));
        rooms.say(kRoom, {QStringLiteral("5000000124"), QStringLiteral("Classmate")}, QStringLiteral("hello"));
        QTRY_VERIFY(lineTexts(screen).contains(QStringLiteral("2 Classmate:  hello")));
        screen->txtMsg()->setText(QStringLiteral("hi there"));
        screen->sendIMBroadcastMessage();
        // The student's message reached the room service as its latest message.
        QTRY_COMPARE(rooms.messages(kRoom).last().text, QStringLiteral("hi there"));
        rooms.removeVisitor(kRoom, QStringLiteral("5000000124"));
        // Removing the visitor at the room service ends up back on the screen as a count of one.
        QTRY_COMPARE(screen->onlineCount(), 1);
    }

    void memberSearchAndTabs()
    {
        KTAudienceViewController *screen = openSettled();
        // With the student, the member list has four entries.
        deliver({"add 7 Anna", "add 8 Dan", "add 9 ANN"});
        QTest::mouseClick(screen->btnMember(), Qt::LeftButton);
        QVERIFY(screen->viewIMMember()->isVisible());
        QVERIFY(!screen->viewIMChat()->isVisible());
        QCOMPARE(screen->memberTableView()->count(), 4);
        QTest::keyClicks(screen->searchField(), QStringLiteral("an"));
        // Only "Dan" matches "an". "Anna" and "ANN" contain those letters only in another case, so
        // the match is case-sensitive.
        QCOMPARE(screen->searchMemberList(), QStringList{QStringLiteral("Dan")});
        // A room update refilters while the member page shows.
        deliver({"add 10 Jan"});
        // A member added while a search is typed is filtered in, and is appended after the earlier
        // match.
        QCOMPARE(screen->searchMemberList(), (QStringList{QStringLiteral("Dan"), QStringLiteral("Jan")}));
        // With the search cleared, the whole list returns, the new member last: six entries, Zoe
        // at index 5.
        screen->searchField()->clear();
        deliver({"add 11 Zoe"});
        QCOMPARE(screen->memberTableView()->count(), 6);
        QCOMPARE(screen->memberTableView()->item(5)->text(), QStringLiteral("Zoe"));
        QTest::mouseClick(screen->btnChatRoom(), Qt::LeftButton);
        QVERIFY(screen->viewIMChat()->isVisible());
        QVERIFY(!screen->viewIMMember()->isVisible());
    }

    // A layout pass gives the message field the focus only while the chat shows, so a search
    // being typed keeps its field.
    void layoutKeepsTheSearchFieldsFocus()
    {
        KTAudienceViewController *screen = openSettled();
        QWidget *window = m_host.window->mainWindow();
        // Focus goes only to widgets in an active window, so the window is activated and awaited
        // before any focus check.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // On the chat page the message field takes the focus by itself.
        QTRY_VERIFY(screen->txtMsg()->hasFocus());
        screen->switchIMView(2);
        screen->searchField()->setFocus();
        QTRY_VERIFY(screen->searchField()->hasFocus());
        const QSize before = screen->contentView()->size();
        window->resize(window->size() + QSize(60, 40));
        QTRY_VERIFY(screen->contentView()->size() != before);
        // Lets any pending zero-delay timers run, so a queued layout pass has happened before
        // focus is checked.
        QVERIFY(hvtest::waitPastTimers(0));
        QVERIFY(screen->searchField()->hasFocus());
        // Restores the window size so the next test starts from the same layout.
        window->resize(window->size() - QSize(60, 40));
        QTRY_COMPARE(screen->contentView()->size(), before);
    }

    void fullScreenAndEscape()
    {
        KTAudienceViewController *screen = openSettled();
        QWidget *container = screen->viewMainVideoContainer();
        // Going full screen turns the video container into a window of its own and hides the title
        // strip. The button then shows the image for leaving full screen.
        QTest::mouseClick(screen->btnFullScreen(), Qt::LeftButton);
        QVERIFY(screen->isFullScreen());
        QVERIFY(container->isWindow());
        QTRY_VERIFY(container->isVisible());
        QVERIFY(!screen->viewTitleContainer()->isVisible());
        QCOMPARE(screen->btnFullScreen()->imageName(), QStringLiteral("icon_unfullscreen_normal"));
        // The stream goes along with its view.
        QCOMPARE(zs::playingView(kRoom), screen->viewVideo());
        // The video view moves with its container, so the stream keeps playing into the same view.
        QVERIFY(screen->viewVideo()->window() == container);

        // Escape sent to the full-screen container ends full screen and puts the container back
        // into "videoFrame".
        QTest::keyClick(container, Qt::Key_Escape);
        QVERIFY(!screen->isFullScreen());
        QVERIFY(!container->isWindow());
        QCOMPARE(container->parentWidget()->objectName(), QStringLiteral("videoFrame"));
        QVERIFY(screen->viewTitleContainer()->isVisible());
        QCOMPARE(screen->btnFullScreen()->imageName(), QStringLiteral("icon_fullscreen_normal"));

        // Escape in the window changes nothing; the button twice comes back.
        QTest::keyClick(screen->txtMsg(), Qt::Key_Escape);
        QVERIFY(!screen->isFullScreen());
        QTest::mouseClick(screen->btnFullScreen(), Qt::LeftButton);
        QTest::mouseClick(screen->btnFullScreen(), Qt::LeftButton);
        QVERIFY(!screen->isFullScreen());
        QVERIFY(screen->viewTitleContainer()->isVisible());
        // After the double toggle, the container sits 3 pixels inside its parent's rectangle on
        // every side.
        QCOMPARE(container->geometry(), screen->viewMainVideoContainer()->parentWidget()->rect().marginsRemoved({3, 3, 3, 3}));
    }

    // The full-screen window closed by the window manager, or by the client itself (every
    // window is closed so when the application quits), brings the video back to its place, with
    // the title strip and the button to go full screen again. Only the window manager's close is
    // refused: refusing the client's own would cancel the quit.
    void closingTheFullScreenWindowReturnsTheVideo_data()
    {
        QTest::addColumn<bool>("byWindowManager");
        QTest::newRow("close of the widget, as when quitting") << false;
        QTest::newRow("close event to its window") << true;
    }
    void closingTheFullScreenWindowReturnsTheVideo()
    {
        QFETCH(bool, byWindowManager);
        KTAudienceViewController *screen = openSettled();
        QWidget *container = screen->viewMainVideoContainer();
        const QRect windowed = container->geometry();
        // Two rounds show that going full screen still works after the full-screen window has been
        // closed once.
        for (int round = 0; round < 2; ++round) {
            QTest::mouseClick(screen->btnFullScreen(), Qt::LeftButton);
            QVERIFY(screen->isFullScreen());
            QTRY_VERIFY(container->isVisible() && container->windowHandle());
            if (byWindowManager) {
                // The close event goes to the container's native window. The screen ignores it, so
                // it comes back not accepted.
                QCloseEvent close;
                QCoreApplication::sendEvent(container->windowHandle(), &close);
                QVERIFY(!close.isAccepted());
            } else {
                // A close of the widget itself is accepted, so close() returns true.
                QVERIFY(container->close());
            }
            QTRY_VERIFY(!screen->isFullScreen());
            QVERIFY(!container->isWindow());
            QCOMPARE(container->parentWidget()->objectName(), QStringLiteral("videoFrame"));
            // The container returns with exactly the geometry it had before going full screen.
            QCOMPARE(container->geometry(), windowed);
            QVERIFY(container->isVisible());
            QVERIFY(screen->viewVideo()->isVisible());
            QCOMPARE(zs::playingView(kRoom), screen->viewVideo());
            QVERIFY(screen->viewTitleContainer()->isVisible());
            QVERIFY(screen->btnFullScreen()->isVisible());
            QCOMPARE(screen->btnFullScreen()->imageName(), QStringLiteral("icon_fullscreen_normal"));
            QVERIFY(m_host.window->mainWindow()->isVisible());
        }
    }

    // The student closes the main window: the stream does not go on unseen. The room is left
    // as with Back, and the window shows the timetable again.
    void closingTheWindowLeavesTheRoom()
    {
        // QPointer becomes null once the screen is deleted, which is how the test sees the screen
        // go.
        QPointer<KTAudienceViewController> screen = openSettled();
        m_host.window->mainWindow()->close();
        QTRY_VERIFY(!zs::isEngineCreated());
        QTRY_VERIFY(!screen);
        QCOMPARE(m_host.depth(), 1);
        // The student has left the room at the room service too.
        QTRY_VERIFY(m_fixture.school->rooms().members(kRoom).isEmpty());
        // The main window is shown again so later tests have a visible window.
        m_host.window->showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.window->mainWindow()));
    }

    void backLeavesTheRoomAfterThePop()
    {
        QPointer<KTAudienceViewController> screen = openSettled();
        // The key monitor is installed while the screen shows, and Back removes it.
        QVERIFY(screen->isKeyMonitorInstalled());
        QTest::mouseClick(screen->btnBack(), Qt::LeftButton);
        // The second click comes during the pop animation, yet depth ends at 1, so only one pop
        // happens.
        QTest::mouseClick(screen->btnBack(), Qt::LeftButton);
        // Popped at once; the leave task follows on the next turn.
        QVERIFY(m_host.stack()->isAnimating());
        // The engine still exists right after the click; it is destroyed only on a later turn of
        // the event loop.
        QVERIFY(zs::isEngineCreated());
        QTRY_VERIFY(!zs::isEngineCreated());
        // The screen outlives the engine's destruction and is deleted later.
        QVERIFY(screen);
        QVERIFY(!screen->isKeyMonitorInstalled());
        // After clearing the records, leaving makes exactly these three calls in this order, with
        // destroyEngine given false.
        QCOMPARE(zs::recordedOperations(),
                 (QStringList{QStringLiteral("stopPlayingStream"), QStringLiteral("logoutRoom"),
                              QStringLiteral("destroyEngine")}));
        QCOMPARE(zs::recordedCalls(QStringLiteral("stopPlayingStream")).first().arguments, QVariantList{kRoom});
        QCOMPARE(zs::recordedCalls(QStringLiteral("destroyEngine")).first().arguments, QVariantList{false});
        QTRY_VERIFY(!screen);
        QCOMPARE(m_host.depth(), 1);
        QTRY_VERIFY(m_fixture.school->rooms().members(kRoom).isEmpty());
    }

    // The stream's playlist refresh is still downloading when the screen lets its player go:
    // leaving, or opening the stream again after the picture stalled. The player is let go at
    // once, its download dropped, instead of the window waiting for the download to end.
    void lettingThePlayerGoDoesNotWaitForAPendingPlaylistRead_data()
    {
        QTest::addColumn<bool>("leave");
        QTest::newRow("leaving the screen") << true;
        QTest::newRow("opening a stalled stream again") << false;
    }

    void lettingThePlayerGoDoesNotWaitForAPendingPlaylistRead()
    {
        QFETCH(bool, leave);
        // Serves the school's own segments. The player's first playlist read is answered in full
        // and every later one is trickled.
        HeldPlaylistServer held(m_fixture.school->hls().media().segments);
        KTSettings::sharedInstance().zegoStreamUrl = held.url();
        // The short break timeout is what lets the stalled picture lead to the stream being opened
        // again. The long one keeps that from happening in the leaving case.
        zs::setBreakTimeout(leave ? 60000 : 250);
        QPointer<KTAudienceViewController> screen = openSettled();
        // The engine plays from the held server's address.
        QCOMPARE(zs::streamAddress(kRoom), held.url());
        // Holding begins only with the player's second playlist read.
        QTRY_VERIFY_WITH_TIMEOUT(held.isHolding(), 20000);

        // In the leaving case, Back must take the screen down while the playlist download is still
        // pending.
        if (leave) {
            QTest::mouseClick(screen->btnBack(), Qt::LeftButton);
            QTRY_VERIFY(!zs::isEngineCreated());
            QTRY_VERIFY(!screen);
            QCOMPARE(m_host.depth(), 1);
        }
        // The player closed the held download before its body was complete, and it never reached
        // its end.
        QTRY_VERIFY_WITH_TIMEOUT(held.heldWasDropped(), 30000);
        QVERIFY(!held.heldWasFinished());
        // The screen still exists in the reopening case and is gone in the leaving case.
        QCOMPARE(bool(screen), !leave);
    }

    void offlineAtAppearanceToasts()
    {
        // With reachability forced offline, opening the screen shows the network toast, yet the
        // screen stays pushed at depth 2.
        KTReachability::sharedInstance().setOverride(false);
        open(lesson());
        QCOMPARE(m_host.toasts(), QStringList{KTLocalizedString(QStringLiteral("NETWORK_ABNORMAL"))});
        QCOMPARE(m_host.depth(), 2);
    }

    // Sizes follow the window; the notice text runs from the strip's right edge to just
    // after the tip, in a font of half the strip's height, and a resized window restarts the
    // run over the strip's new width with the new font.
    void layoutScalesWithTheWindow()
    {
        KTAudienceViewController *screen = openSettled();
        QWidget *window = m_host.window->mainWindow();
        const QSize original = window->size();
        // A lambda, so each QCOMPARE failure returns only from the lambda; the caller checks
        // currentTestFailed after it.
        const auto checkLayout = [screen] {
            QWidget *panel = screen->viewIMChat()->parentWidget()->parentWidget();
            const QSize content = screen->contentView()->size();
            // The panel and the Back button scale with the content size. For example, content 1280
            // wide gives a panel qRound(266.67) = 267 wide.
            QCOMPARE(panel->width(), qRound(0.208333 * content.width()));
            QCOMPARE(panel->height(), qRound(0.586667 * content.height()));
            QCOMPARE(screen->btnBack()->height(), qRound(0.05 * content.height()));
            // The full-screen button's right edge sits 15 pixels inside the video container's
            // right edge.
            QCOMPARE(screen->btnFullScreen()->geometry().right() + 1 + 15, screen->viewMainVideoContainer()->width());

            QPropertyAnimation *notice = screen->keyFrame();
            QVERIFY(notice);
            QCOMPARE(notice->targetObject(), screen->txtNoticeMessage());
            QCOMPARE(notice->state(), QAbstractAnimation::Running);
            // The notice runs for 7 seconds and loops without end, since a loop count of -1 means
            // forever.
            QCOMPARE(notice->duration(), 7000);
            QCOMPARE(notice->loopCount(), -1);
            const QWidget *strip = screen->viewNoticeContainer();
            // The font is half the strip's height, for example 20 pixels on a 40-pixel strip.
            const int fontPixels = qRound(0.5 * strip->height());
            QCOMPARE(screen->txtNotice()->font().pixelSize(), fontPixels);
            QCOMPARE(screen->txtNoticeMessage()->font().pixelSize(), fontPixels);
            QCOMPARE(screen->txtNoticeMessage()->size(), screen->txtNoticeMessage()->sizeHint());
            // The run starts at the strip's right edge, x = strip width.
            QCOMPARE(notice->startValue().toPoint().x(), strip->width());
            const int tipWidth =
                qRound(QFontMetricsF(screen->txtNotice()->font()).horizontalAdvance(screen->txtNotice()->text()));
            // The run ends at 7 pixels plus the bell's width plus the tip text's width, within 1
            // pixel.
            QVERIFY(qAbs(notice->endValue().toPoint().x() - (7 + screen->viewBell()->width() + tipWidth)) <= 1);
            // Centred in the strip, and running inside the strip's height.
            const int y = notice->startValue().toPoint().y();
            QCOMPARE(notice->endValue().toPoint().y(), y);
            // Centred: the middle of the message is within 1 pixel of the middle of the strip.
            QVERIFY(qAbs(y + screen->txtNoticeMessage()->height() / 2 - strip->height() / 2) <= 1);
        };
        checkLayout();
        // Stops early, because the failure inside the lambda did not end the test function.
        if (QTest::currentTestFailed())
            return;

        const int stripWidth = screen->viewNoticeContainer()->width();
        const int fontPixels = screen->txtNoticeMessage()->font().pixelSize();
        window->resize(original * 1.5);
        // The strip must grow past 1.3 times its old width, a margin below the 1.5 times of the
        // window.
        QTRY_VERIFY(screen->viewNoticeContainer()->width() > stripWidth * 1.3);
        QVERIFY(screen->txtNoticeMessage()->font().pixelSize() > fontPixels);
        checkLayout();

        window->resize(original);
        // Back at the original size, the strip width and the font size return to their first
        // values.
        QTRY_COMPARE(screen->viewNoticeContainer()->width(), stripWidth);
        QCOMPARE(screen->txtNoticeMessage()->font().pixelSize(), fontPixels);
        checkLayout();
    }

    // The title strip over the video is as wide as the lesson's name in the font the name is
    // drawn with, whatever the window's size and however the window got there.
    void titleHoldsTheWholeName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<QSize>>("sizes");
        const QString lesson = QStringLiteral("Lesson 501");
        QTest::newRow("shown at 1280x800") << lesson << QList<QSize>{{1280, 800}};
        QTest::newRow("shown small, then large") << lesson << QList<QSize>{{960, 600}, {1920, 1080}};
        QTest::newRow("shown large, then small") << lesson << QList<QSize>{{1920, 1080}, {1000, 640}};
        QTest::newRow("long name") << QStringLiteral("Lesson 501: Fractions and Decimals")
                                   << QList<QSize>{{1152, 702}, {1280, 800}, {900, 560}};
    }
    void titleHoldsTheWholeName()
    {
        QFETCH(QString, name);
        QFETCH(QList<QSize>, sizes);
        QWidget *window = m_host.window->mainWindow();
        const QSize original = window->size();
        // The scope guard restores the window size on every exit, including the early returns
        // after a failed check.
        const auto restore = qScopeGuard([window, original] { window->resize(original); });
        // Resized before the screen opens, so the first size is the one the screen appears at.
        window->resize(sizes.first());
        auto l = lesson();
        l->setName(name);
        KTAudienceViewController *screen = open(l);
        QWidget *video = screen->viewMainVideoContainer();
        QWidget *title = screen->viewTitleContainer();
        QLabel *label = screen->txtLessonName();
        const auto check = [&](const QString &when) {
            // The title strip is 0.0625 of the video height, and the name's font is half of that.
            // For example, a 480-pixel video gives a 30-pixel strip and a 15-pixel font.
            const int titleHeight = qRound(0.0625 * video->height());
            QTRY_COMPARE(title->height(), titleHeight);
            QTRY_COMPARE(label->font().pixelSize(), qRound(0.5 * titleHeight));
            const int textWidth = QFontMetrics(label->font()).horizontalAdvance(name);
            const auto where = [&] {
                return QStringLiteral("%1: text %2, label %3, title %4")
                    .arg(when).arg(textWidth).arg(label->width()).arg(title->width());
            };
            // Given time to settle: a width that never catches up with the font fails here.
            QTRY_VERIFY2(label->width() >= textWidth, qPrintable(where()));
            // The strip is within 2 pixels of the name's width, and the label fills the whole
            // strip.
            QVERIFY2(qAbs(title->width() - textWidth) <= 2, qPrintable(where()));
            QCOMPARE(label->geometry(), QRect(QPoint(0, 0), title->size()));
        };
        for (const QSize &size : sizes) {
            window->resize(size);
            // The video frame has followed the window (which the screen may keep smaller).
            QTRY_COMPARE(video->parentWidget()->height(), qRound(0.586667 * screen->contentView()->height()));
            check(QStringLiteral("%1x%2").arg(window->width()).arg(window->height()));
            // Stops at the first failing size, because check is a lambda and returning from it
            // does not end the test.
            if (QTest::currentTestFailed())
                return;
        }
        // Back from full screen, where the name took the font of a larger strip.
        QTest::mouseClick(screen->btnFullScreen(), Qt::LeftButton);
        QTRY_VERIFY(video->isWindow() && video->isVisible());
        // In full screen the video container fills its screen, so the name gets the font of a
        // larger strip.
        QTRY_COMPARE(video->size(), video->screen()->size());
        QTest::mouseClick(screen->btnFullScreen(), Qt::LeftButton);
        QVERIFY(!video->isWindow());
        // After leaving full screen, the strip and font must shrink back to fit the windowed
        // video.
        check(QStringLiteral("back from full screen"));
    }
};

// The .moc include after this line is needed because TestAudience declares Q_OBJECT inside this
// .cpp file.
HV_TEST_MAIN(TestAudience)
#include "tst_audience.moc"
