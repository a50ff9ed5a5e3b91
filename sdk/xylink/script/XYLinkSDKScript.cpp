/*
 * Gives a test script control over the XYLinkSDK: it sets how start, login and logout answer,
 * queues delegate reports, reads back recorded calls and SDK state, and drains or resets the
 * engine's queue. Every function works on the one XYLinkSDKEngine instance. Reports go through its
 * post queue, so they reach the delegate only on a later turn of the event loop, in the order they
 * were asked for. A script therefore calls flush after acting, before it checks what the delegate
 * or the SDK state shows, and calls reset between cases to drop anything still queued.
 */
#include "XYLinkSDKEngine.h"

#include <XYLinkSDK/XYLinkSDKScript.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace XYLinkSDKScript {

namespace {
XYLinkSDKEngine &engine()
{
    return XYLinkSDKEngine::instance();
}

void deliver(std::function<void(XYLinkSDKDelegate &)> fn)
{
    engine().deliver(std::move(fn));
}

XYLinkSDKConfMgmtInfo confMgmt(const QString &operation, bool chairmanMode, bool muteDisabled)
{
    XYLinkSDKConfMgmtInfo info;
    info.operationStr = operation;
    info.isChairmanMode = chairmanMode;
    info.muteIsDisabled = muteDisabled;
    return info;
}
} // namespace

// Read when initWithSettings is next called; a start already posted is not affected.
void setStartOutcome(Outcome outcome)
{
    engine().startOutcome = outcome;
}

void setLoginOutcome(Outcome outcome)
{
    engine().loginOutcome = outcome;
}

void setLogoutOutcome(Outcome outcome)
{
    engine().logoutOutcome = outcome;
}

void deliverNetworkDetectionFinished(int level)
{
    deliver([level](XYLinkSDKDelegate &d) { d.xyLinkSDKOnNetworkDetectionFinished(level); });
}

void deliverCallState(const XYLinkSDKCallInfo &info, int state, const QString &reason)
{
    // Unlike the plain deliver helpers, this also moves the engine's callState, and on delivery a
    // disconnect of the current number clears callNumber.
    engine().deliverCallState(info, state, reason);
}

void deliverRoster(const XYLinkSDKRosterInfo &roster)
{
    deliver([roster](XYLinkSDKDelegate &d) { d.xyLinkSDKOnRosterChanged(roster); });
}

void deliverVideoStreams(const QList<XYLinkSDKLayoutInfoPtr> &videos)
{
    deliver([videos](XYLinkSDKDelegate &d) { d.xyLinkSDKOnVideoStreamChanged(videos); });
}

void deliverConfMgmt(const XYLinkSDKConfMgmtInfo &info)
{
    deliver([info](XYLinkSDKDelegate &d) { d.xyLinkSDKOnConfMgmtStateChanged(info); });
}

void deliverConnectState(int state)
{
    deliver([state](XYLinkSDKDelegate &d) { d.xyLinkSDKOnConnectStateChanged(state); });
}

void deliverAccountKickedOut()
{
    deliver([](XYLinkSDKDelegate &d) { d.xyLinkSDKOnAccountKickedOut(); });
}

void deliverCallFailed(int code, const QString &reason)
{
    deliver([code, reason](XYLinkSDKDelegate &d) { d.xyLinkSDKOnCallFailed(code, reason); });
}

void deliverNetworkIndicatorLevel(int level)
{
    deliver([level](XYLinkSDKDelegate &d) { d.xyLinkSDKOnNetworkIndicatorLevelChanged(level); });
}

void deliverDeviceListChange(int deviceType)
{
    deliver([deviceType](XYLinkSDKDelegate &d) { d.xyLinkSDKOnDeviceListChange(deviceType); });
}

void hostMute(bool chairmanMode, bool muteDisabled)
{
    deliverConfMgmt(confMgmt(QStringLiteral("mute"), chairmanMode, muteDisabled));
}

void hostUnmute(bool chairmanMode, bool muteDisabled)
{
    deliverConfMgmt(confMgmt(QStringLiteral("unmute"), chairmanMode, muteDisabled));
}

void remoteHangup(const QString &reason)
{
    // An empty info with aboutCurrentCall set takes the number when the report is delivered. A
    // hangup scripted before makeCall's own reports land therefore still names the call current at
    // that moment, and clears it.
    engine().deliverCallState({}, CallStateDisconnected, reason, true);
}

void setParticipants(const QList<Participant> &participants, qint64 contentSenderPid)
{
    auto &e = engine();
    // The participant list changes through the queue, not at once. Layout answers queued earlier
    // still see the old list, and later ones see the new list.
    e.post([&e, participants, contentSenderPid] {
        e.participants = participants;
        e.contentSenderPid = contentSenderPid;
    });
    XYLinkSDKRosterInfo roster;
    roster.contentSenderPid = contentSenderPid;
    for (const Participant &p : participants)
        roster.elements.append({p.pid, p.deviceAlias, p.deviceId});
    // Posted after the state change, so the engine already holds these participants when the
    // delegate sees the roster.
    deliverRoster(roster);
}

void setAnswerLayoutRequests(bool answer)
{
    // While this is false, customLayout records requests but sends no video-stream report.
    engine().answerLayoutRequests = answer;
}

XYLinkSDKLayoutInfoPtr streamOf(const Participant &participant, bool isContent)
{
    return XYLinkSDKEngine::streamOf(participant, isContent);
}

QList<RecordedCall> recordedCalls()
{
    return engine().calls;
}

QStringList recordedOperations()
{
    QStringList names;
    for (const RecordedCall &call : std::as_const(engine().calls))
        names << call.operation;
    return names;
}

QList<RecordedCall> recordedCalls(const QString &operation)
{
    QList<RecordedCall> matching;
    for (const RecordedCall &call : std::as_const(engine().calls)) {
        if (call.operation == operation)
            matching << call;
    }
    return matching;
}

QList<LayoutRequest> layoutRequests()
{
    return engine().layoutRequests;
}

void setRecording(bool on)
{
    // Turning recording off also discards what was recorded; turning it on keeps any earlier
    // records.
    engine().recording = on;
    if (!on)
        clearRecords();
}

bool isRecording()
{
    return engine().recording;
}

void clearRecords()
{
    engine().calls.clear();
    engine().layoutRequests.clear();
}

bool isStarted()
{
    return engine().started;
}

bool isLoggedIn()
{
    return engine().loggedIn;
}

QString loggedInExternalId()
{
    return engine().externalId;
}

QString loggedInUserName()
{
    return engine().userName;
}

qint64 loggedInUserId()
{
    return engine().userId;
}

int callState()
{
    return engine().callState;
}

QString currentCallNumber()
{
    return engine().callNumber;
}

void setMicMuted(bool muted)
{
    engine().micMuted = muted;
}

void setSpeakerMuted(bool muted)
{
    engine().speakerMuted = muted;
}

void setVideoMuted(bool muted)
{
    // Goes through the engine's setter so that views listening for videoMutedChanged react;
    // assigning the field directly would skip the signal.
    engine().setVideoMuted(muted);
}

void setLocalCameraAllowed(bool allowed)
{
    engine().localCameraAllowed = allowed;
}

qint64 userIdForExternalAccount(const QString &extUserId)
{
    return XYLinkSDKEngine::userIdForExternalAccount(extUserId);
}

int pendingDeliveries()
{
    return engine().pending();
}

bool flush(int timeoutMs)
{
    // A negative timeoutMs gives a QDeadlineTimer that never expires, so the loop then waits until
    // the queue is empty.
    const QDeadlineTimer deadline(timeoutMs);
    // Processes events in slices of up to 10 ms. Each queued function that runs, or is dropped
    // after a reset, lowers the pending count, and true is returned only when the count reaches
    // zero.
    while (engine().pending() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return engine().pending() == 0;
}

void reset()
{
    engine().reset();
}

} // namespace XYLinkSDKScript
