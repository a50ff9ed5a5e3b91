#pragma once

#include <ZegoExpressEngine/ZegoExpressEngine.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QWidget;

// Drives the live-streaming SDK stand-in from tests and from the demo school: reports in the
// shapes of the handler callbacks, the player's timing, the engine's state, and a record of the
// operations the application called (kept only while recording is on). Call it on the GUI
// thread; reports reach the handler later, from the event loop, in the order asked.
namespace ZegoExpressScript {

// Reports in the shapes of the handler callbacks, to whichever handler is set on delivery.
void deliverRoomState(ZegoRoomState state, int errorCode, const QString &roomID);
void deliverRoomUserUpdate(ZegoUpdateType type, const QList<ZegoUser> &users, const QString &roomID);
void deliverBroadcastMessages(const QList<ZegoBroadcastMessageInfo> &messages, const QString &roomID);
void deliverFirstFrame(const QString &streamID);
void deliverMediaEvent(ZegoPlayerMediaEvent event, const QString &streamID);
void deliverPlayerState(ZegoPlayerState state, int errorCode, const QString &streamID);

// How long a picture may stall before a break (event 2) is reported, and how long the engine
// waits before it connects or opens a stream again after a failure. Read when a room is
// logged into or a stream starts.
void setBreakTimeout(int ms);
void setRetryDelay(int ms);

// Operations the application called, in order, while recording is on (off by default):
// "setEngineConfig" (keys), "createEngineWithAppID" (appID, whether a signature was given,
// isTestEnv, scenario, whether a handler was given), "destroyEngine" (whether a callback was
// given), "setEventHandler", "enableCheckPoc" (enable), "loginRoom" (roomID, userID,
// userName, isUserStatusNotify), "logoutRoom" (roomID), "startPlayingStream" (streamID, view
// as QObject*, viewMode, backgroundColor), "stopPlayingStream" (streamID),
// "sendBroadcastMessage" (message, roomID).
struct RecordedCall {
    QString operation;
    QVariantList arguments;
};
void setRecording(bool on);
QList<RecordedCall> recordedCalls();
QStringList recordedOperations();
QList<RecordedCall> recordedCalls(const QString &operation);
void clearRecords();

// The engine's state.
bool isEngineCreated();
unsigned int engineAppID();
ZegoEventHandler *eventHandler();
QString loggedInRoom();      // empty when in no room
bool isRoomConnected();      // joined the room service (or a room of one's own)
QStringList playingStreams();
QWidget *playingView(const QString &streamID);
QString streamAddress(const QString &streamID);
int framesReceived(const QString &streamID);

// Reports and completions not yet handed over.
int pendingDeliveries();
// Runs the event loop until nothing is pending (or `timeoutMs` has passed); true when empty.
bool flush(int timeoutMs = 2000);

// Back to no engine: streams stopped, room left, pending reports dropped, configuration,
// timing and records forgotten, recording off.
void reset();

} // namespace ZegoExpressScript
