#pragma once

#include "ZegoEventHandler.h"
#include "ZegoExpressDefines.h"

#include <QString>

// The live-streaming engine: one shared object, created and destroyed by the class
// operations. Every operation is called on the GUI thread. `sharedEngine` is never null;
// while no engine exists its operations do nothing (a send reports EngineNotCreated).
class ZegoExpressEngine {
public:
    // Read by the next createEngineWithAppID; see ZegoEngineConfig for the keys.
    static void setEngineConfig(const ZegoEngineConfig &config);

    // Creates the shared engine (or returns it when it exists) reporting to `eventHandler`,
    // which it does not own. `appSign` is 64 hexadecimal digits; the room service checks
    // application id and signature at login.
    static ZegoExpressEngine *createEngineWithAppID(unsigned int appID, const QString &appSign,
                                                    bool isTestEnv, ZegoScenario scenario,
                                                    ZegoEventHandler *eventHandler);
    // Stops every stream, leaves the room and drops the handler; no report is delivered
    // afterwards. `callback` (may be empty) runs later on the GUI thread.
    static void destroyEngine(ZegoDestroyCompletionCallback callback);
    static ZegoExpressEngine *sharedEngine();

    void setEventHandler(ZegoEventHandler *eventHandler);
    // Proof-of-concept checks of the vendor's own; they have no effect here.
    void enableCheckPoc(bool enable);

    // One room at a time: logging into another room leaves the current one.
    void loginRoom(const QString &roomID, const ZegoUser &user, const ZegoRoomConfig &config);
    void logoutRoom(const QString &roomID);

    // Plays the stream into the canvas's view; starting a stream that plays moves it to the
    // new canvas.
    void startPlayingStream(const QString &streamID, const ZegoCanvas &canvas);
    void stopPlayingStream(const QString &streamID);

    // Sends `message` to the other users of the room; `callback` (may be empty) hears the
    // outcome.
    void sendBroadcastMessage(const QString &message, const QString &roomID,
                              ZegoIMSendBroadcastMessageCallback callback);

private:
    ZegoExpressEngine() = default;
};
