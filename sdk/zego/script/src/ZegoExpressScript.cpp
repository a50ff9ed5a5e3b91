/*
 * Gives tests and demos a way to steer and inspect the live-streaming engine by working directly
 * on the shared ZegoEngineCore. The deliver functions queue reports through the core, so they
 * reach whichever handler is set when the queue runs. The setters change timing that rooms and
 * players read when they start. The getters read the core's room, players and record list. flush
 * pumps the event loop until the core's queue is empty.
 */
#include "ZegoEngineCore.h"
#include "ZegoRoomSession.h"
#include "ZegoStreamPlayer.h"

#include <ZegoExpressScript/ZegoExpressScript.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace ZegoExpressScript {

namespace {
ZegoEngineCore &core()
{
    return ZegoEngineCore::instance();
}

void deliver(std::function<void(ZegoEventHandler &)> fn)
{
    core().deliver(std::move(fn));
}
} // namespace

void deliverRoomState(ZegoRoomState state, int errorCode, const QString &roomID)
{
    // Arguments are copied into the lambda now, but the handler is looked up only when the report
    // runs.
    deliver([=](ZegoEventHandler &h) { h.onRoomStateUpdate(state, errorCode, {}, roomID); });
}

void deliverRoomUserUpdate(ZegoUpdateType type, const QList<ZegoUser> &users, const QString &roomID)
{
    deliver([=](ZegoEventHandler &h) { h.onRoomUserUpdate(type, users, roomID); });
}

void deliverBroadcastMessages(const QList<ZegoBroadcastMessageInfo> &messages, const QString &roomID)
{
    deliver([=](ZegoEventHandler &h) { h.onIMRecvBroadcastMessage(messages, roomID); });
}

void deliverFirstFrame(const QString &streamID)
{
    deliver([=](ZegoEventHandler &h) { h.onPlayerRecvVideoFirstFrame(streamID); });
}

void deliverMediaEvent(ZegoPlayerMediaEvent event, const QString &streamID)
{
    deliver([=](ZegoEventHandler &h) { h.onPlayerMediaEvent(event, streamID); });
}

void deliverPlayerState(ZegoPlayerState state, int errorCode, const QString &streamID)
{
    deliver([=](ZegoEventHandler &h) { h.onPlayerStateUpdate(state, errorCode, {}, streamID); });
}

void setBreakTimeout(int ms)
{
    // Clamped so a break timeout is at least 1 ms (setBreakTimeout(0) stores 1) and a retry delay
    // is never negative.
    core().breakTimeoutMs = qMax(1, ms);
}

void setRetryDelay(int ms)
{
    core().retryDelayMs = qMax(0, ms);
}

void setRecording(bool on)
{
    core().recording = on;
}

QList<RecordedCall> recordedCalls()
{
    QList<RecordedCall> out;
    for (const ZegoRecordedCall &call : std::as_const(core().calls))
        out.append({call.operation, call.arguments});
    return out;
}

QStringList recordedOperations()
{
    QStringList out;
    for (const ZegoRecordedCall &call : std::as_const(core().calls))
        out << call.operation;
    return out;
}

QList<RecordedCall> recordedCalls(const QString &operation)
{
    QList<RecordedCall> out;
    for (const RecordedCall &call : recordedCalls())
        if (call.operation == operation)
            out << call;
    return out;
}

void clearRecords()
{
    core().calls.clear();
}

bool isEngineCreated()
{
    return core().created;
}

unsigned int engineAppID()
{
    // Reports 0 once the engine is destroyed, even though the core keeps the old id until reset.
    return core().created ? core().appID : 0;
}

ZegoEventHandler *eventHandler()
{
    return core().handler;
}

QString loggedInRoom()
{
    return core().room ? core().room->roomID() : QString();
}

bool isRoomConnected()
{
    return core().room && core().room->isJoined();
}

QStringList playingStreams()
{
    // QHash order is unspecified, so the ids are sorted to give a stable result.
    QStringList out = core().players.keys();
    out.sort();
    return out;
}

QWidget *playingView(const QString &streamID)
{
    const ZegoStreamPlayer *player = core().players.value(streamID);
    return player ? player->view() : nullptr;
}

QString streamAddress(const QString &streamID)
{
    // Works whether or not the stream plays; empty when no template is configured.
    return core().streamUrl(streamID);
}

int framesReceived(const QString &streamID)
{
    const ZegoStreamPlayer *player = core().players.value(streamID);
    return player ? player->framesReceived() : 0;
}

int pendingDeliveries()
{
    return core().pending();
}

bool flush(int timeoutMs)
{
    // Waits only for posted reports and completions. A timer inside a room or player that fires
    // after the queue is empty is not waited for. Each turn runs at most 20 ms of events, so the
    // deadline is checked often.
    QDeadlineTimer deadline(timeoutMs);
    while (core().pending() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return core().pending() == 0;
}

void reset()
{
    core().reset();
}

} // namespace ZegoExpressScript
