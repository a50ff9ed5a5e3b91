/*
 * Holds all engine state on the GUI thread and turns the public engine operations into room
 * sessions, stream players and queued handler reports. Each session and player is a child of the
 * core, and its signals are converted into handler calls through deliver, which goes through post.
 * Every queued call is counted in m_pending and tagged with the generation current when it was
 * posted. destroy advances the generation, so anything queued before it is skipped when it runs.
 * Broadcast sends keep their callbacks by sequence number until the session answers them.
 */
#include "ZegoEngineCore.h"

#include "ZegoRoomSession.h"
#include "ZegoStreamPlayer.h"

#include <QCoreApplication>
#include <QUrl>

// Quiet unless asked for with QT_LOGGING_RULES, like a vendor's log file nobody reads.
Q_LOGGING_CATEGORY(lcZegoExpress, "zegoexpress", QtWarningMsg)

namespace {
const QString kRoomServer = QStringLiteral("room_server");
const QString kStreamUrlTemplate = QStringLiteral("stream_url_template");
// Upper bound on room and user id length, counted in QString units; for example, a 129-character
// id is rejected.
constexpr int kMaxIdLength = 128;
} // namespace

ZegoEngineCore &ZegoEngineCore::instance()
{
    // Never deleted, so the `this` captured by queued lambdas stays valid for the life of the
    // process.
    static ZegoEngineCore *core = new ZegoEngineCore;
    return *core;
}

// A queued invokeMethod on this object runs in the object's thread, so moving it to the
// application thread is what puts every report on the GUI thread.
ZegoEngineCore::ZegoEngineCore()
{
    // Reports must arrive on the GUI thread whoever touched the SDK first.
    if (auto *app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
}

void ZegoEngineCore::post(std::function<void()> fn)
{
    // Counted when queued and uncounted when run, even if the call is then skipped. pending()
    // therefore includes stale calls, and flush waits for them too.
    ++m_pending;
    // The generation is captured at post time. For example, a call posted at generation 3,
    // followed by destroy raising it to 4, is skipped when it runs.
    const quint64 generation = m_generation.load();
    QMetaObject::invokeMethod(
        this,
        [this, generation, fn = std::move(fn)] {
            --m_pending;
            if (generation == m_generation.load())
                fn();
        },
        Qt::QueuedConnection);
}

void ZegoEngineCore::deliver(std::function<void(ZegoEventHandler &)> fn)
{
    post([this, fn = std::move(fn)] {
        // The handler is read at delivery time; with none set, the report is dropped but still
        // passes through the pending count.
        if (handler)
            fn(*handler);
    });
}

void ZegoEngineCore::record(const QString &operation, const QVariantList &arguments)
{
    if (recording)
        calls.append({operation, arguments});
}

void ZegoEngineCore::create(unsigned int id, const QString &appSign, bool testEnv,
                            ZegoScenario scene, ZegoEventHandler *eventHandler)
{
    // A second create keeps the first engine's id, signature, handler and configuration, and
    // ignores all new arguments.
    if (created)
        return;
    created = true;
    appID = id;
    m_appSign = appSign;
    isTestEnv = testEnv;
    scenario = scene;
    handler = eventHandler;
    // The configuration is read only here, so setEngineConfig affects the next creation only; a
    // missing key yields an empty, trimmed string.
    roomServer = config.advancedConfig.value(kRoomServer).trimmed();
    streamUrlTemplate = config.advancedConfig.value(kStreamUrlTemplate).trimmed();
    qCInfo(lcZegoExpress) << "engine created for application" << appID << "room service"
                          << (roomServer.isEmpty() ? QStringLiteral("(none)") : roomServer);
}

void ZegoEngineCore::destroy(ZegoDestroyCompletionCallback callback)
{
    closeRoom();
    stopAllPlayers();
    // Reports still queued belong to the engine that goes now.
    ++m_generation;
    // Sends still waiting for an answer lose their callbacks, so none of them will run.
    m_sendCallbacks.clear();
    created = false;
    handler = nullptr;
    m_appSign.clear();
    qCInfo(lcZegoExpress) << "engine destroyed";
    // Posted after the generation bump, so this completion survives it and always runs later,
    // never inside destroy.
    if (callback)
        post(std::move(callback));
}

void ZegoEngineCore::login(const QString &roomID, const ZegoUser &user, const ZegoRoomConfig &roomConfig)
{
    // Any current room is left before validation, so even a rejected login ends the previous room.
    closeRoom();
    // A rejected login creates no session and is reported asynchronously as Disconnected with
    // RoomInvalidParameter.
    if (roomID.isEmpty() || roomID.size() > kMaxIdLength || user.userID.isEmpty()
        || user.userID.size() > kMaxIdLength) {
        deliver([roomID](ZegoEventHandler &h) {
            h.onRoomStateUpdate(ZegoRoomStateDisconnected, ZegoErrorCode::RoomInvalidParameter, {}, roomID);
        });
        return;
    }
    // Settings are copied now, so a later setRetryDelay affects only the next login.
    ZegoRoomSession::Login login;
    login.server = roomServer;
    login.appID = appID;
    login.appSign = m_appSign;
    login.roomID = roomID;
    login.user = user;
    login.userStatusNotify = roomConfig.isUserStatusNotify();
    login.retryDelayMs = retryDelayMs;
    auto *session = new ZegoRoomSession(login, this);
    room = session;
    // Each connection captures its own roomID, so reports carry the id of the room this session
    // was made for.
    connect(session, &ZegoRoomSession::stateChanged, this, [this, roomID](ZegoRoomState state, int error) {
        qCInfo(lcZegoExpress) << "room" << roomID << "state" << state << "error" << error;
        deliver([=](ZegoEventHandler &h) { h.onRoomStateUpdate(state, error, {}, roomID); });
    });
    connect(session, &ZegoRoomSession::usersChanged, this, [this, roomID](ZegoUpdateType type, const QList<ZegoUser> &users) {
        deliver([=](ZegoEventHandler &h) { h.onRoomUserUpdate(type, users, roomID); });
    });
    connect(session, &ZegoRoomSession::messagesReceived, this, [this, roomID](const QList<ZegoBroadcastMessageInfo> &messages) {
        deliver([=](ZegoEventHandler &h) { h.onIMRecvBroadcastMessage(messages, roomID); });
    });
    // take removes the entry, so a callback runs at most once. Sends made without a callback have
    // no entry and produce nothing.
    connect(session, &ZegoRoomSession::messageSent, this, [this](quint64 seq, int code, unsigned long long id) {
        if (auto callback = m_sendCallbacks.take(seq))
            post([=] { callback(code, id); });
    });
    // Started only after all signals are connected.
    session->start();
}

void ZegoEngineCore::logout(const QString &roomID)
{
    // Logging out of a room other than the current one does nothing and sends no report.
    if (!room || room->roomID() != roomID)
        return;
    closeRoom();
    deliver([roomID](ZegoEventHandler &h) {
        h.onRoomStateUpdate(ZegoRoomStateDisconnected, ZegoErrorCode::Success, {}, roomID);
    });
}

void ZegoEngineCore::closeRoom()
{
    if (!room)
        return;
    room->logout();
    // Sends still pending have just been answered; their callbacks are queued already.
    room->disconnect(this);
    // Deletion waits for the event loop, but room is cleared at once, so loggedInRoom and send
    // treat the room as gone immediately.
    room->deleteLater();
    room = nullptr;
}

QString ZegoEngineCore::streamUrl(const QString &streamID) const
{
    if (streamUrlTemplate.isEmpty())
        return QString();
    return QString(streamUrlTemplate).replace(QLatin1String("%1"),
                                              QString::fromLatin1(QUrl::toPercentEncoding(streamID)));
}

void ZegoEngineCore::startPlaying(const QString &streamID, const ZegoCanvas &canvas)
{
    // For a stream that already plays, only the canvas moves: there is no new player, no state
    // report and no change of timing.
    if (ZegoStreamPlayer *playing = players.value(streamID)) {
        playing->setCanvas(canvas);
        return;
    }
    const QString url = streamUrl(streamID);
    // The address, break timeout and retry delay are fixed when the player is made; later script
    // changes apply only to streams started afterwards.
    auto *player = new ZegoStreamPlayer(streamID, QUrl(url), breakTimeoutMs, retryDelayMs, this);
    players.insert(streamID, player);
    player->setCanvas(canvas);
    connect(player, &ZegoStreamPlayer::stateChanged, this, [this, streamID](ZegoPlayerState state, int error) {
        qCInfo(lcZegoExpress) << "stream" << streamID << "player state" << state << "error" << error;
        deliver([=](ZegoEventHandler &h) { h.onPlayerStateUpdate(state, error, {}, streamID); });
    });
    connect(player, &ZegoStreamPlayer::firstFrame, this, [this, streamID] {
        deliver([=](ZegoEventHandler &h) { h.onPlayerRecvVideoFirstFrame(streamID); });
    });
    connect(player, &ZegoStreamPlayer::mediaEvent, this, [this, streamID](ZegoPlayerMediaEvent event) {
        qCInfo(lcZegoExpress) << "stream" << streamID << "media event" << event;
        deliver([=](ZegoEventHandler &h) { h.onPlayerMediaEvent(event, streamID); });
    });
    // Started only after the signals are connected.
    player->start();
}

void ZegoEngineCore::stopPlaying(const QString &streamID)
{
    // An unknown stream id does nothing and sends no report.
    ZegoStreamPlayer *player = players.take(streamID);
    if (!player)
        return;
    // Disconnected before deletion so nothing the player emits while dying reaches the handler;
    // the NoPlay report below is its last.
    player->disconnect(this);
    delete player;
    deliver([streamID](ZegoEventHandler &h) {
        h.onPlayerStateUpdate(ZegoPlayerStateNoPlay, ZegoErrorCode::Success, {}, streamID);
    });
}

void ZegoEngineCore::stopAllPlayers()
{
    // The map is emptied first and the players are deleted from the copy; unlike stopPlaying, no
    // NoPlay report is sent.
    const auto all = std::exchange(players, {});
    for (ZegoStreamPlayer *player : all) {
        player->disconnect(this);
        delete player;
    }
}

void ZegoEngineCore::send(const QString &message, const QString &roomID,
                          ZegoIMSendBroadcastMessageCallback callback)
{
    // Every send takes a fresh sequence number, starting at 1, even if it fails.
    const quint64 seq = ++m_nextSeq;
    int error = ZegoErrorCode::MessageNotInRoom;
    // In the named room, the callback is stored and room->send is tried. On refusal it returns
    // false with `error` set, the entry is removed, and the code is reported below with message id
    // 0. Sending to "r2" while in "r1" reports MessageNotInRoom.
    if (room && room->roomID() == roomID) {
        if (callback)
            m_sendCallbacks.insert(seq, callback);
        if (room->send(message, seq, &error))
            return;
        m_sendCallbacks.remove(seq);
    }
    // Failures are always reported asynchronously, never from inside send.
    if (callback)
        post([callback, error] { callback(error, 0); });
}

void ZegoEngineCore::reset()
{
    // Destroying first drops queued reports, the room and the players. The fields are then set
    // back to their declared defaults, including 2000 ms and 1000 ms for timing, and recording is
    // turned off.
    destroy({});
    config = ZegoEngineConfig();
    appID = 0;
    isTestEnv = false;
    scenario = ZegoScenarioGeneral;
    roomServer.clear();
    streamUrlTemplate.clear();
    breakTimeoutMs = 2000;
    retryDelayMs = 1000;
    recording = false;
    calls.clear();
}
