/*
 * Records every call with its arguments in the shared engine core, then forwards the call to the
 * core. Calls that need an engine are forwarded only once one has been created. The core is one
 * instance reached through core(). sharedEngine hands out a single wrapper object that is built on
 * its first use. Before creation, calls are recorded and otherwise dropped. The exception is
 * sendBroadcastMessage, which still answers its callback, with EngineNotCreated.
 */
#include "ZegoEngineCore.h"

#include <ZegoExpressEngine/ZegoExpressEngine.h>

namespace {
ZegoEngineCore &core()
{
    return ZegoEngineCore::instance();
}
} // namespace

void ZegoExpressEngine::setEngineConfig(const ZegoEngineConfig &config)
{
    core().config = config;
    // The config is stored even before an engine exists. Only the keys of its advanced settings
    // are recorded, not their values.
    core().record(QStringLiteral("setEngineConfig"), {QVariant::fromValue(config.advancedConfig.keys())});
}

ZegoExpressEngine *ZegoExpressEngine::createEngineWithAppID(unsigned int appID, const QString &appSign,
                                                            bool isTestEnv, ZegoScenario scenario,
                                                            ZegoEventHandler *eventHandler)
{
    // The signature is a secret: the record keeps only whether one was given.
    core().record(QStringLiteral("createEngineWithAppID"),
                  {appID, !appSign.isEmpty(), isTestEnv, int(scenario), eventHandler != nullptr});
    core().create(appID, appSign, isTestEnv, scenario, eventHandler);
    // Every call of sharedEngine returns the same pointer, so repeated creations hand out the same
    // wrapper.
    return sharedEngine();
}

void ZegoExpressEngine::destroyEngine(ZegoDestroyCompletionCallback callback)
{
    core().record(QStringLiteral("destroyEngine"), {bool(callback)});
    core().destroy(std::move(callback));
}

ZegoExpressEngine *ZegoExpressEngine::sharedEngine()
{
    // The static local is initialised once, on the first call. The core is created before the
    // wrapper.
    static ZegoExpressEngine *engine = [] {
        ZegoEngineCore::instance(); // bound to the GUI thread from the first use on
        return new ZegoExpressEngine;
    }();
    return engine;
}

void ZegoExpressEngine::setEventHandler(ZegoEventHandler *eventHandler)
{
    core().record(QStringLiteral("setEventHandler"), {eventHandler != nullptr});
    // Without a created engine the handler is dropped, not kept for a later creation.
    if (core().created)
        core().handler = eventHandler;
}

void ZegoExpressEngine::enableCheckPoc(bool enable)
{
    core().record(QStringLiteral("enableCheckPoc"), {enable});
}

void ZegoExpressEngine::loginRoom(const QString &roomID, const ZegoUser &user, const ZegoRoomConfig &config)
{
    core().record(QStringLiteral("loginRoom"),
                  {roomID, user.userID, user.userName, config.isUserStatusNotify()});
    if (core().created)
        core().login(roomID, user, config);
}

void ZegoExpressEngine::logoutRoom(const QString &roomID)
{
    core().record(QStringLiteral("logoutRoom"), {roomID});
    if (core().created)
        core().logout(roomID);
}

void ZegoExpressEngine::startPlayingStream(const QString &streamID, const ZegoCanvas &canvas)
{
    core().record(QStringLiteral("startPlayingStream"),
                  {streamID, QVariant::fromValue<QObject *>(canvas.view.data()), int(canvas.viewMode),
                   canvas.backgroundColor});
    if (core().created)
        core().startPlaying(streamID, canvas);
}

void ZegoExpressEngine::stopPlayingStream(const QString &streamID)
{
    core().record(QStringLiteral("stopPlayingStream"), {streamID});
    if (core().created)
        core().stopPlaying(streamID);
}

void ZegoExpressEngine::sendBroadcastMessage(const QString &message, const QString &roomID,
                                             ZegoIMSendBroadcastMessageCallback callback)
{
    core().record(QStringLiteral("sendBroadcastMessage"), {message, roomID});
    if (core().created) {
        core().send(message, roomID, std::move(callback));
    } else if (callback) {
        // The callback is handed to core().post instead of being called from inside this method.
        // It is captured by value because the parameter goes out of scope.
        core().post([callback] { callback(ZegoErrorCode::EngineNotCreated, 0); });
    }
}
