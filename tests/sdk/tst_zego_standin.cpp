/*
 * Tests the scripted ZegoExpress engine against the FakeSchool's room relay and its live playlist.
 * createEngine passes the relay address and a stream URL template through ZegoEngineConfig's
 * advancedConfig before it creates the shared engine with the relay's app id and sign. A
 * RecordingHandler keeps each callback as a text line. For a second participant the same
 * executable starts itself again with --peer and runs runPeer in a child process; Peer talks to it
 * in text lines over standard input and output. init resets the script, waits until the relay has
 * no connections left and makes it forget its rooms; cleanup checks that every callback arrived on
 * the GUI thread.
 */
#include "FakeSchool.h"
#include "HvTest.h"

#include <ZegoExpressEngine/ZegoExpressEngine.h>
#include <ZegoExpressScript/ZegoExpressScript.h>

#include <QProcess>
#include <QSocketNotifier>
#include <QThread>
#include <cstdio>
#include <unistd.h>

using namespace ZegoExpressScript;

namespace {

// Joins the users as "id:name" with commas, for example "7:Visitor,12:Mia".
QString usersText(const QList<ZegoUser> &users)
{
    QStringList out;
    for (const ZegoUser &u : users)
        out << u.userID + QLatin1Char(':') + u.userName;
    return out.join(QLatin1Char(','));
}

// Notes every callback as one line of text, and whether it came on the GUI thread.
class RecordingHandler : public ZegoEventHandler {
public:
    QStringList events;
    bool allOnGuiThread = true;

    void onRoomStateUpdate(ZegoRoomState state, int errorCode, const QVariantMap &,
                           const QString &roomID) override
    {
        // State and error code are printed as numbers, so a connected login reads "room 8000000102
        // 2 0".
        note(QStringLiteral("room %1 %2 %3").arg(roomID).arg(int(state)).arg(errorCode));
    }
    void onRoomUserUpdate(ZegoUpdateType type, const QList<ZegoUser> &users, const QString &roomID) override
    {
        note(QStringLiteral("users %1 %2 %3").arg(roomID).arg(int(type)).arg(usersText(users)));
    }
    void onIMRecvBroadcastMessage(const QList<ZegoBroadcastMessageInfo> &messages, const QString &roomID) override
    {
        // Each message in a batch becomes its own line.
        for (const ZegoBroadcastMessageInfo &m : messages)
            note(QStringLiteral("message %1 %2 %3").arg(roomID, m.fromUser.userID, m.message));
    }
    void onPlayerStateUpdate(ZegoPlayerState state, int errorCode, const QVariantMap &,
                             const QString &streamID) override
    {
        note(QStringLiteral("player %1 %2 %3").arg(streamID).arg(int(state)).arg(errorCode));
    }
    void onPlayerRecvVideoFirstFrame(const QString &streamID) override
    {
        note(QStringLiteral("first frame %1").arg(streamID));
    }
    void onPlayerMediaEvent(ZegoPlayerMediaEvent event, const QString &streamID) override
    {
        note(QStringLiteral("media %1 %2").arg(streamID).arg(int(event)));
    }

    void note(const QString &event)
    {
        if (QThread::currentThread() != qApp->thread())
            allOnGuiThread = false;
        events << event;
    }
    // The prefix is anchored at the start and used as a regular expression, so "first frame" and
    // "player" lines never mix.
    QStringList starting(const QString &prefix) const { return events.filter(QRegularExpression(QLatin1Char('^') + prefix)); }
};

// A second client in a process of its own (this program started with --peer): it creates an
// engine, logs into a room and prints its callbacks as lines; it reads "send TEXT" and
// "logout" from its input.
int runPeer(int argc, char **argv)
{
    // The arguments are expected in the order Peer passes them: --peer, relay address, app id,
    // room, user id and name. Fewer than seven ends the process with 2.
    QApplication app(argc, argv);
    if (argc < 7)
        return 2;
    ZegoEngineConfig config;
    config.advancedConfig.insert(QStringLiteral("room_server"), QString::fromUtf8(argv[2]));
    // The config must be set before the engine is created, as createEngine also does.
    ZegoExpressEngine::setEngineConfig(config);

    // Unlike RecordingHandler, these lines leave out the room id, so the parent looks for lines
    // such as "users 0 5000000123:林小海".
    class Printer : public ZegoEventHandler {
    public:
        void onRoomStateUpdate(ZegoRoomState state, int errorCode, const QVariantMap &, const QString &) override
        {
            print(QStringLiteral("room %1 %2").arg(int(state)).arg(errorCode));
        }
        void onRoomUserUpdate(ZegoUpdateType type, const QList<ZegoUser> &users, const QString &) override
        {
            print(QStringLiteral("users %1 %2").arg(int(type)).arg(usersText(users)));
        }
        void onIMRecvBroadcastMessage(const QList<ZegoBroadcastMessageInfo> &messages, const QString &) override
        {
            for (const ZegoBroadcastMessageInfo &m : messages)
                print(QStringLiteral("message %1 %2").arg(m.fromUser.userID, m.message));
        }
        static void print(const QString &line)
        {
            std::printf("%s\n", line.toUtf8().constData());
            // Standard output is a pipe here and would otherwise be buffered, so each line is
            // flushed and the parent sees it at once.
            std::fflush(stdout);
        }
    } printer;

    ZegoExpressEngine *engine = ZegoExpressEngine::createEngineWithAppID(
        QByteArray(argv[3]).toUInt(), qEnvironmentVariable("ZEGO_PEER_SIGN"), false, ZegoScenarioLive, &printer);
    ZegoRoomConfig roomConfig = ZegoRoomConfig::defaultConfig();
    roomConfig.setIsUserStatusNotify(true);
    const QString room = QString::fromUtf8(argv[4]);
    engine->loginRoom(room, ZegoUser::userWithUserID(QString::fromUtf8(argv[5]), QString::fromUtf8(argv[6])),
                      roomConfig);

    // Watches file descriptor 0, which is where the parent writes its commands.
    QSocketNotifier input(0, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char chunk[4096];
        const ssize_t n = ::read(0, chunk, sizeof chunk);
        // End of input, which the parent causes by closing its write channel, or a read error,
        // quits the peer.
        if (n <= 0) {
            app.quit();
            return;
        }
        // Bytes are gathered until a newline; only whole lines are run, and a partial line waits
        // in pending for the next read.
        pending.append(chunk, n);
        qsizetype newline;
        while ((newline = pending.indexOf('\n')) >= 0) {
            const QString command = QString::fromUtf8(pending.left(newline));
            pending.remove(0, newline + 1);
            if (command.startsWith(QLatin1String("send "))) {
                // mid(5) removes "send ". Each answer is printed as "sent ERROR".
                engine->sendBroadcastMessage(command.mid(5), room, [](int error, unsigned long long) {
                    Printer::print(QStringLiteral("sent %1").arg(error));
                });
            } else if (command == QLatin1String("logout")) {
                engine->logoutRoom(room);
            }
        }
    });
    return app.exec();
}

class Peer {
public:
    Peer(fake::RoomRelay &relay, const QString &room, const QString &userId, const QString &name)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZEGO_PEER_SIGN"), relay.appSign());
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Complete lines are trimmed and stored. This runs on the test's event loop, so QTRY_*
        // polling sees new lines.
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] {
            while (m_process.canReadLine())
                lines << QString::fromUtf8(m_process.readLine()).trimmed();
        });
        // Starts this same executable, so the child picks the --peer branch in main.
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--peer"), relay.address(), QString::number(relay.appID()), room, userId, name});
    }
    ~Peer()
    {
        // Closing the write channel gives the child end of input, which makes it quit. If it is
        // not done within 3000 ms it is killed, and the test waits once more.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
    void command(const QString &line) { m_process.write((line + QLatin1Char('\n')).toUtf8()); }

    QStringList lines;

private:
    QProcess m_process;
};

// Also a lesson id: the playing test converts it to a number to switch that lesson's live stream.
const QString kRoom = QStringLiteral("8000000102");
constexpr int kPeerStart = 15000; // ms; a second process may start slowly on a busy machine

} // namespace

class TestZegoStandIn : public QObject {
    Q_OBJECT

private:
    fake::FakeSchool *m_school = nullptr;
    std::unique_ptr<RecordingHandler> m_handler;

    // Tests can leave out the room server, which keeps the room to oneself, or the stream
    // template, which leaves no address to play.
    ZegoExpressEngine *createEngine(bool withRoomServer = true, bool withStreams = true)
    {
        ZegoEngineConfig config;
        if (withRoomServer)
            config.advancedConfig.insert(QStringLiteral("room_server"), m_school->rooms().address());
        if (withStreams)
            config.advancedConfig.insert(QStringLiteral("stream_url_template"), m_school->streamUrlTemplate());
        ZegoExpressEngine::setEngineConfig(config);
        return ZegoExpressEngine::createEngineWithAppID(m_school->rooms().appID(), m_school->rooms().appSign(),
                                                        false, ZegoScenarioLive, m_handler.get());
    }

    static ZegoRoomConfig notifying()
    {
        ZegoRoomConfig config = ZegoRoomConfig::defaultConfig();
        config.setIsUserStatusNotify(true);
        return config;
    }

    void loginAs(const QString &userId, const QString &name)
    {
        // Waits for the connected report, state 2 with no error, before the test goes on.
        createEngine()->loginRoom(kRoom, ZegoUser::userWithUserID(userId, name), notifying());
        QTRY_VERIFY(m_handler->events.contains(QStringLiteral("room %1 2 0").arg(kRoom)));
    }

private slots:
    void initTestCase()
    {
        // The school is parented to the test object, so it serves every test; the test media must
        // already exist, or the playing tests could not work.
        m_school = new fake::FakeSchool(this);
        QVERIFY(m_school->start());
        QVERIFY2(m_school->hls().media().hasPictures(), "the build did not make the test media (ffmpeg)");
    }

    void init()
    {
        reset();
        // The relay must first see every connection from the previous test close; only then can
        // forgetting its rooms leave no old members behind.
        QTRY_COMPARE(m_school->rooms().connectionCount(), 0);
        m_school->rooms().forgetRooms();
        setBreakTimeout(800);
        setRetryDelay(200);
        m_handler = std::make_unique<RecordingHandler>();
    }

    void cleanup()
    {
        reset();
        QVERIFY(m_handler->allOnGuiThread);
        m_handler.reset();
    }

    void loginConnectsOnLaterTurn()
    {
        ZegoExpressEngine *engine = createEngine();
        // The engine that is created is the shared one.
        QCOMPARE(engine, ZegoExpressEngine::sharedEngine());
        engine->enableCheckPoc(false);
        engine->loginRoom(kRoom, ZegoUser::userWithUserID(QStringLiteral("5000000123"), QStringLiteral("林小海")),
                          notifying());
        QVERIFY(m_handler->events.isEmpty()); // nothing from inside the call
        // The login first reports state 1 and then state 2, both without an error.
        QTRY_COMPARE(m_handler->starting(QStringLiteral("room")),
                     (QStringList{QStringLiteral("room %1 1 0").arg(kRoom), QStringLiteral("room %1 2 0").arg(kRoom)}));
        QCOMPARE(m_school->rooms().members(kRoom), (QList<fake::RoomRelay::Member>{{"5000000123", "林小海"}}));
        QVERIFY(isRoomConnected());
        QCOMPARE(loggedInRoom(), kRoom);
    }

    void loginRefused_data()
    {
        QTest::addColumn<int>("appIdOffset");
        QTest::addColumn<QString>("sign");
        QTest::addColumn<QString>("room");
        QTest::addColumn<int>("error");
        // Each row gets one thing wrong: the app id plus one, a different signature, a signature
        // that is not hex, or an empty room. An empty sign column makes the engine use the relay's
        // own sign.
        QTest::newRow("wrong application id") << 1 << QString() << kRoom << ZegoErrorCode::RoomAuthenticationFailed;
        QTest::newRow("wrong signature") << 0 << QString(64, QLatin1Char('0')) << kRoom
                                         << ZegoErrorCode::RoomAuthenticationFailed;
        QTest::newRow("signature not hex") << 0 << QStringLiteral("secret") << kRoom
                                           << ZegoErrorCode::RoomAuthenticationFailed;
        QTest::newRow("empty room") << 0 << QString() << QString() << ZegoErrorCode::RoomInvalidParameter;
    }

    void loginRefused()
    {
        QFETCH(int, appIdOffset);
        QFETCH(QString, sign);
        QFETCH(QString, room);
        QFETCH(int, error);
        ZegoEngineConfig config;
        config.advancedConfig.insert(QStringLiteral("room_server"), m_school->rooms().address());
        ZegoExpressEngine::setEngineConfig(config);
        ZegoExpressEngine *engine = ZegoExpressEngine::createEngineWithAppID(
            m_school->rooms().appID() + appIdOffset, sign.isEmpty() ? m_school->rooms().appSign() : sign, false,
            ZegoScenarioLive, m_handler.get());
        engine->loginRoom(room, ZegoUser::userWithUserID(QStringLiteral("5000000123"), QStringLiteral("A")),
                          notifying());
        // A refusal is reported as state 0 with the row's error code, no connected report follows,
        // and the relay lists no member.
        QTRY_VERIFY(m_handler->events.contains(QStringLiteral("room %1 0 %2").arg(room).arg(error)));
        QVERIFY(!m_handler->events.contains(QStringLiteral("room %1 2 0").arg(room)));
        QVERIFY(m_school->rooms().members(kRoom).isEmpty());
    }

    // Two engines, one in a process of its own, meet in a room of the demo school: each hears
    // the other enter, talk and leave, and never itself.
    void twoClientsSeeEachOther()
    {
        loginAs(QStringLiteral("5000000123"), QStringLiteral("林小海"));
        Peer peer(m_school->rooms(), kRoom, QStringLiteral("5000000124"), QStringLiteral("Mia Chen"));
        // Starting a second process may be slow, so the wait is kPeerStart.
        QTRY_VERIFY_WITH_TIMEOUT(m_handler->events.contains(QStringLiteral("users %1 0 5000000124:Mia Chen").arg(kRoom)),
                                 kPeerStart);
        // The one who comes later hears of those already there.
        QTRY_VERIFY(peer.lines.contains(QStringLiteral("users 0 5000000123:林小海")));

        bool sent = false;
        int sendError = -1;
        // QVERIFY inside the lambda can only return from the lambda; sent and sendError carry the
        // outcome back to the test.
        ZegoExpressEngine::sharedEngine()->sendBroadcastMessage(QStringLiteral("你好 Mia"), kRoom,
                                                                [&](int error, unsigned long long id) {
            sent = true;
            sendError = error;
            QVERIFY(id > 0);
        });
        QTRY_VERIFY(peer.lines.contains(QStringLiteral("message 5000000123 你好 Mia")));
        QTRY_VERIFY(sent);
        QCOMPARE(sendError, 0);

        peer.command(QStringLiteral("send hi there"));
        QTRY_VERIFY(m_handler->events.contains(QStringLiteral("message %1 5000000124 hi there").arg(kRoom)));
        QTRY_VERIFY(peer.lines.contains(QStringLiteral("sent 0")));

        peer.command(QStringLiteral("logout"));
        // The peer's logout comes to this handler as a user update of type 1.
        QTRY_VERIFY(m_handler->events.contains(QStringLiteral("users %1 1 5000000124:Mia Chen").arg(kRoom)));

        // Neither ever heard its own entry or its own message.
        QVERIFY(m_handler->starting(QStringLiteral("users")).filter(QStringLiteral("5000000123")).isEmpty());
        // The only message heard here is the peer's; our own message was not echoed back.
        QCOMPARE(m_handler->starting(QStringLiteral("message")).size(), 1);
        QVERIFY(peer.lines.filter(QStringLiteral("5000000124")).isEmpty());
        // The relay keeps both messages that were sent in the room.
        QCOMPARE(m_school->rooms().messages(kRoom).size(), 2);
    }

    // Whether a user only watches is the client's business: the room reports everybody.
    void spectatorsAndVisitorsAreReported()
    {
        loginAs(QStringLiteral("5000000123"), QStringLiteral("林小海"));
        // The spectator's id is the seeded kSpectatorId, which the check below expects as 12.
        Peer spectator(m_school->rooms(), kRoom, QString::number(fake::seed::kSpectatorId), QStringLiteral("旁听生"));
        QTRY_VERIFY_WITH_TIMEOUT(m_handler->events.contains(QStringLiteral("users %1 0 12:旁听生").arg(kRoom)), kPeerStart);

        m_school->rooms().addVisitor(kRoom, {QStringLiteral("7"), QStringLiteral("Visitor")});
        m_school->rooms().say(kRoom, {QStringLiteral("7"), QStringLiteral("Visitor")}, QStringLiteral("hello"));
        m_school->rooms().removeVisitor(kRoom, QStringLiteral("7"));
        QTRY_VERIFY(m_handler->events.contains(QStringLiteral("users %1 1 7:Visitor").arg(kRoom)));
        // The last three events must be the visitor's entry, message and exit, in that order.
        const QStringList tail = m_handler->events.mid(m_handler->events.size() - 3);
        QCOMPARE(tail, (QStringList{QStringLiteral("users %1 0 7:Visitor").arg(kRoom),
                                    QStringLiteral("message %1 7 hello").arg(kRoom),
                                    QStringLiteral("users %1 1 7:Visitor").arg(kRoom)}));
    }

    void userUpdatesOnlyWhenAskedFor()
    {
        // The default config leaves user status notification off, so messages still arrive but no
        // users line does.
        createEngine()->loginRoom(kRoom, ZegoUser::userWithUserID(QStringLiteral("5000000123"), QStringLiteral("A")),
                                  ZegoRoomConfig::defaultConfig());
        QTRY_VERIFY(m_handler->events.contains(QStringLiteral("room %1 2 0").arg(kRoom)));
        m_school->rooms().addVisitor(kRoom, {QStringLiteral("7"), QStringLiteral("Visitor")});
        m_school->rooms().say(kRoom, {QStringLiteral("7"), QStringLiteral("Visitor")}, QStringLiteral("hello"));
        QTRY_VERIFY(m_handler->events.contains(QStringLiteral("message %1 7 hello").arg(kRoom)));
        QVERIFY(m_handler->starting(QStringLiteral("users")).isEmpty());
    }

    void sameUserElsewhereEndsTheLogin()
    {
        loginAs(QStringLiteral("5000000123"), QStringLiteral("林小海"));
        // A second login by the same user from another process ends ours with RoomKickedOut, and
        // the relay keeps one member.
        Peer again(m_school->rooms(), kRoom, QStringLiteral("5000000123"), QStringLiteral("林小海"));
        QTRY_VERIFY_WITH_TIMEOUT(m_handler->events.contains(
                                     QStringLiteral("room %1 0 %2").arg(kRoom).arg(ZegoErrorCode::RoomKickedOut)),
                                 kPeerStart);
        QTRY_COMPARE(m_school->rooms().members(kRoom).size(), 1);
        QVERIFY(!isRoomConnected());
    }

    void reconnectsAfterABreak()
    {
        loginAs(QStringLiteral("5000000123"), QStringLiteral("林小海"));
        m_handler->events.clear();
        m_school->rooms().dropConnections();
        // A dropped connection is reported as state 1 with RoomNetworkInterrupted; the retry then
        // reconnects, and the user is a member again.
        QTRY_COMPARE(m_handler->events,
                     (QStringList{QStringLiteral("room %1 1 %2").arg(kRoom).arg(ZegoErrorCode::RoomNetworkInterrupted),
                                  QStringLiteral("room %1 2 0").arg(kRoom)}));
        QCOMPARE(m_school->rooms().members(kRoom).size(), 1);
    }

    void sendsThatCannotGo_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("room");
        QTest::addColumn<int>("error");
        QTest::newRow("empty") << QString() << kRoom << ZegoErrorCode::MessageInvalid;
        // This character takes 3 bytes in UTF-8, so 342 copies make 1026 bytes, just over the 1024
        // limit.
        QTest::newRow("over 1024 bytes") << QString(342, QChar(0x4E2D)) << kRoom << ZegoErrorCode::MessageInvalid;
        // Sending into a room the engine has not logged into fails with MessageNotInRoom.
        QTest::newRow("another room") << QStringLiteral("hi") << QStringLiteral("other") << ZegoErrorCode::MessageNotInRoom;
    }

    void sendsThatCannotGo()
    {
        QFETCH(QString, message);
        QFETCH(QString, room);
        QFETCH(int, error);
        loginAs(QStringLiteral("5000000123"), QStringLiteral("林小海"));
        int reported = -1;
        ZegoExpressEngine::sharedEngine()->sendBroadcastMessage(message, room, [&](int e, unsigned long long) {
            reported = e;
        });
        // The result is queued, so it is still -1 right after the call.
        QCOMPARE(reported, -1);
        QTRY_COMPARE(reported, error);
        // A refused message never reaches the relay.
        QVERIFY(m_school->rooms().messages(kRoom).isEmpty());
    }

    // Without a room service a room holds only oneself; messages go nowhere but succeed.
    void roomOfOnesOwnWithoutService()
    {
        // Without a room server the relay is never contacted, so it lists no member for the room.
        createEngine(false)->loginRoom(kRoom, ZegoUser::userWithUserID(QStringLiteral("1"), QStringLiteral("A")),
                                       notifying());
        QTRY_VERIFY(m_handler->events.contains(QStringLiteral("room %1 2 0").arg(kRoom)));
        int reported = -1;
        ZegoExpressEngine::sharedEngine()->sendBroadcastMessage(QStringLiteral("hi"), kRoom,
                                                                [&](int e, unsigned long long) { reported = e; });
        QTRY_COMPARE(reported, 0);
        QVERIFY(m_school->rooms().members(kRoom).isEmpty());
    }

    // The stream plays from the demo school's live playlist into the view: first frame, then a
    // break while the stream is gone and a resume once it is back.
    void playingReportsFirstFrameBreakAndResume()
    {
        loginAs(QStringLiteral("5000000123"), QStringLiteral("林小海"));
        QWidget view;
        view.resize(320, 180);
        view.show();
        ZegoCanvas canvas = ZegoCanvas::canvasWithView(&view);
        canvas.viewMode = ZegoViewModeScaleToFill;
        canvas.backgroundColor = 0;
        ZegoExpressEngine::sharedEngine()->startPlayingStream(kRoom, canvas);
        // The stream address is the school's template filled in with the stream id.
        QCOMPARE(streamAddress(kRoom), m_school->streamUrlTemplate().arg(kRoom));
        QCOMPARE(playingView(kRoom), &view);
        // Playing puts a child widget named ZegoVideoRenderer into the view, and stopping removes
        // it.
        QVERIFY(view.findChild<QWidget *>(QStringLiteral("ZegoVideoRenderer")));

        QTRY_VERIFY_WITH_TIMEOUT(m_handler->events.contains(QStringLiteral("first frame %1").arg(kRoom)), 20000);
        // Before the first frame, the player goes through state 1 and then state 2, without an
        // error.
        QCOMPARE(m_handler->starting(QStringLiteral("player")),
                 (QStringList{QStringLiteral("player %1 1 0").arg(kRoom), QStringLiteral("player %1 2 0").arg(kRoom)}));

        auto lastMedia = [this] {
            const QStringList media = m_handler->starting(QStringLiteral("media"));
            return media.isEmpty() ? QString() : media.last();
        };
        // Turning off the lesson's live stream must bring a break event, 2. Turning it back on
        // must bring a resume event, 3, after the point of the break.
        m_school->lesson(kRoom.toLongLong())->liveStream = false;
        QTRY_COMPARE_WITH_TIMEOUT(lastMedia(), QStringLiteral("media %1 2").arg(kRoom), 20000);
        const qsizetype broken = m_handler->events.size();
        m_school->lesson(kRoom.toLongLong())->liveStream = true;
        QTRY_VERIFY_WITH_TIMEOUT(m_handler->events.mid(broken).contains(QStringLiteral("media %1 3").arg(kRoom)), 20000);
        // A busy machine may stall the picture more often; breaks and resumes still alternate.
        const QStringList media = m_handler->starting(QStringLiteral("media"));
        // Even positions must be breaks and odd ones resumes, for example 2, 3, 2, 3.
        for (qsizetype i = 0; i < media.size(); ++i)
            QCOMPARE(media.at(i), QStringLiteral("media %1 %2").arg(kRoom).arg(i % 2 ? 3 : 2));
        // Resuming never reports a second first frame.
        QCOMPARE(m_handler->starting(QStringLiteral("first frame")).size(), 1);

        ZegoExpressEngine::sharedEngine()->stopPlayingStream(kRoom);
        QVERIFY(!view.findChild<QWidget *>(QStringLiteral("ZegoVideoRenderer")));
        // Stopping reports player state 0 as the last event.
        QTRY_COMPARE(m_handler->events.last(), QStringLiteral("player %1 0 0").arg(kRoom));
    }

    // The picture fills the view as the view mode says; the canvas's colour shows around it.
    void viewModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("barsAboveAndBelow");
        QTest::newRow("aspect fit") << int(ZegoViewModeAspectFit) << true;
        QTest::newRow("aspect fill") << int(ZegoViewModeAspectFill) << false;
        QTest::newRow("scale to fill") << int(ZegoViewModeScaleToFill) << false;
    }

    void viewModes()
    {
        QFETCH(int, mode);
        QFETCH(bool, barsAboveAndBelow);
        createEngine();
        QWidget view;
        view.resize(200, 200); // square, the stream 16:9
        view.show();
        ZegoCanvas canvas = ZegoCanvas::canvasWithView(&view);
        canvas.viewMode = ZegoViewMode(mode);
        // The magenta background makes any uncovered area easy to detect.
        canvas.backgroundColor = 0xFF00FF;
        ZegoExpressEngine::sharedEngine()->startPlayingStream(kRoom, canvas);
        QTRY_VERIFY_WITH_TIMEOUT(m_handler->events.contains(QStringLiteral("first frame %1").arg(kRoom)), 20000);
        const QImage shot = view.grab().toImage();
        QCOMPARE(shot.size(), QSize(200, 200));
        // In aspect fit, a 16:9 picture in a 200-pixel square is 200x112.5, which leaves bars of
        // about 44 pixels above and below, so (100, 3) is background. The fill modes cover the
        // whole view.
        QCOMPARE(shot.pixelColor(100, 3) == QColor(0xFF00FF), barsAboveAndBelow);
        QVERIFY(shot.pixelColor(100, 100) != QColor(0xFF00FF));
        // The picture follows the view's size.
        view.resize(400, 100);
        const QImage wide = view.grab().toImage();
        QCOMPARE(wide.size(), QSize(400, 100));
        // After the resize the middle of the wide view is still covered by the picture.
        QVERIFY(wide.pixelColor(200, 50) != QColor(0xFF00FF));
    }

    void noStreamAddressPlaysNothing()
    {
        loginAs(QStringLiteral("5000000123"), QStringLiteral("林小海"));
        // The engine is destroyed and created again without a stream template, so nothing can be
        // played.
        ZegoExpressEngine::destroyEngine({});
        createEngine(true, false);
        QWidget view;
        ZegoExpressEngine::sharedEngine()->startPlayingStream(kRoom, ZegoCanvas::canvasWithView(&view));
        QTRY_VERIFY(m_handler->events.contains(
            QStringLiteral("player %1 0 %2").arg(kRoom).arg(ZegoErrorCode::PlayerNoStreamAddress)));
        QVERIFY(m_handler->starting(QStringLiteral("first frame")).isEmpty());
    }

    // The screen's leave task: stop, log out, destroy; afterwards nothing more arrives.
    void logoutAndDestroyEndTheReports()
    {
        loginAs(QStringLiteral("5000000123"), QStringLiteral("林小海"));
        QWidget view;
        view.resize(160, 90);
        ZegoExpressEngine *engine = ZegoExpressEngine::sharedEngine();
        engine->startPlayingStream(kRoom, ZegoCanvas::canvasWithView(&view));
        m_school->rooms().addVisitor(kRoom, {QStringLiteral("7"), QStringLiteral("Visitor")});
        QTRY_VERIFY(m_handler->events.contains(QStringLiteral("users %1 0 7:Visitor").arg(kRoom)));

        engine->stopPlayingStream(kRoom);
        engine->logoutRoom(kRoom);
        bool destroyed = false;
        ZegoExpressEngine::destroyEngine([&] { destroyed = true; });
        // The number of events is taken right after the destroy request; nothing after that point
        // may add to it.
        const int seen = int(m_handler->events.size());
        QTRY_VERIFY(destroyed);
        // Once we have left, the relay lists only the visitor.
        QTRY_VERIFY(m_school->rooms().members(kRoom) == (QList<fake::RoomRelay::Member>{{"7", "Visitor"}}));

        // The room goes on without us; nothing of it reaches the handler.
        m_school->rooms().say(kRoom, {QStringLiteral("7"), QStringLiteral("Visitor")}, QStringLiteral("still here?"));
        m_school->rooms().removeVisitor(kRoom, QStringLiteral("7"));
        engine->sendBroadcastMessage(QStringLiteral("late"), kRoom, [](int, unsigned long long) {});
        engine->loginRoom(kRoom, ZegoUser::userWithUserID(QStringLiteral("1"), QStringLiteral("A")), notifying());
        // After flush(), none of the room's later activity, and none of these calls, has produced
        // an event.
        QVERIFY(flush());
        QCOMPARE(m_handler->events.size(), seen);
        // The destroy also cleared the playing streams and the logged-in room.
        QVERIFY(!isEngineCreated());
        QVERIFY(playingStreams().isEmpty());
        QVERIFY(loggedInRoom().isEmpty());
    }

    void scriptedReportsArriveLater()
    {
        // Without a server or streams, only the scripted reports below can reach the handler.
        createEngine(false, false);
        deliverRoomState(ZegoRoomStateConnected, 0, kRoom);
        deliverRoomUserUpdate(ZegoUpdateTypeAdd, {ZegoUser::userWithUserID(QStringLiteral("7"), QStringLiteral("V"))}, kRoom);
        ZegoBroadcastMessageInfo message;
        message.message = QStringLiteral("hi");
        message.fromUser = ZegoUser::userWithUserID(QStringLiteral("7"), QStringLiteral("V"));
        deliverBroadcastMessages({message}, kRoom);
        deliverFirstFrame(kRoom);
        deliverMediaEvent(ZegoPlayerMediaEventVideoBreakOccur, kRoom);
        // The scripted reports are queued until flush().
        QVERIFY(m_handler->events.isEmpty());
        QVERIFY(flush());
        // They arrive in the order they were scripted, across the different kinds.
        QCOMPARE(m_handler->events,
                 (QStringList{QStringLiteral("room %1 2 0").arg(kRoom), QStringLiteral("users %1 0 7:V").arg(kRoom),
                              QStringLiteral("message %1 7 hi").arg(kRoom), QStringLiteral("first frame %1").arg(kRoom),
                              QStringLiteral("media %1 2").arg(kRoom)}));

        deliverRoomState(ZegoRoomStateDisconnected, 0, kRoom);
        // reset drops the disconnected report still in the queue, so the count stays at the five
        // already seen.
        reset();
        QVERIFY(flush());
        QCOMPARE(m_handler->events.size(), 5);
    }

    void recordsOnlyWhenAsked()
    {
        createEngine()->enableCheckPoc(false);
        // After reset recording is off, so creating the engine and enableCheckPoc leave no record.
        QVERIFY(recordedCalls().isEmpty());
        setRecording(true);
        ZegoExpressEngine::sharedEngine()->loginRoom(kRoom, ZegoUser::userWithUserID(QStringLiteral("1"), QStringLiteral("A")),
                                                     notifying());
        ZegoExpressEngine::sharedEngine()->logoutRoom(kRoom);
        ZegoExpressEngine::destroyEngine({});
        QCOMPARE(recordedOperations(),
                 (QStringList{QStringLiteral("loginRoom"), QStringLiteral("logoutRoom"), QStringLiteral("destroyEngine")}));
        // A loginRoom record holds the room, the user's id and name, and the user status notify
        // flag.
        QCOMPARE(recordedCalls(QStringLiteral("loginRoom")).first().arguments,
                 (QVariantList{kRoom, QStringLiteral("1"), QStringLiteral("A"), true}));
    }
};

int main(int argc, char *argv[])
{
    // The peer inherits the test's isolated folders.
    if (argc > 1 && qstrcmp(argv[1], "--peer") == 0)
        return runPeer(argc, argv);
    // Only the test process isolates its environment, before the QApplication starts; the peer
    // branch above returns before this point.
    hvtest::isolateEnvironment();
    QApplication app(argc, argv);
    TestZegoStandIn tc;
    // Sets the source path so that QtTest can find files relative to this test's source.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_zego_standin.moc"
