#pragma once

#include <XYLinkSDK/XYLinkSDK.h>

#include <QList>
#include <QString>
#include <QVariantList>

// Drives the SDK stand-in from tests and from the demo school: makes it deliver reports in the
// shapes of the delegate callbacks, decides how start, login and logout turn out, and keeps a
// record of every operation the application called. Deliveries may be asked for from any
// thread; they reach the delegate on the GUI thread, from the event loop, in the order asked.
// Linked by tests and the demo school only (target xylinksdk_script), never by the client.
namespace XYLinkSDKScript {

// Call states the SDK reports.
inline constexpr int CallStateIdle = 0;
inline constexpr int CallStateDisconnected = 1;
inline constexpr int CallStateConnecting = 2;
inline constexpr int CallStateConnected = 3;

// How an asynchronous operation ends. Start has no failure form (its completion only ever
// says "started"), so Fail and NeverReport both leave its completion uncalled.
enum class Outcome { Succeed, Fail, NeverReport };
void setStartOutcome(Outcome outcome);
void setLoginOutcome(Outcome outcome);  // Fail reports userId 0
void setLogoutOutcome(Outcome outcome); // Fail reports false and stays logged in

// Reports in the shapes of the delegate callbacks.
void deliverNetworkDetectionFinished(int level);
void deliverCallState(const XYLinkSDKCallInfo &info, int state, const QString &reason);
void deliverRoster(const XYLinkSDKRosterInfo &roster);
void deliverVideoStreams(const QList<XYLinkSDKLayoutInfoPtr> &videos);
void deliverConfMgmt(const XYLinkSDKConfMgmtInfo &info);
void deliverConnectState(int state);
void deliverAccountKickedOut();
void deliverCallFailed(int code, const QString &reason);
void deliverNetworkIndicatorLevel(int level);
void deliverDeviceListChange(int deviceType);

// The host mutes or releases the local microphone ("mute" / "unmute").
void hostMute(bool chairmanMode = false, bool muteDisabled = false);
void hostUnmute(bool chairmanMode = false, bool muteDisabled = false);
// The far end ends the current call: state CallStateDisconnected with `reason`.
void remoteHangup(const QString &reason);

// A participant of a scripted meeting, with what its video stream shows.
struct Participant {
    qint64 pid = 0;
    QString deviceAlias;
    QString deviceId;
    qint64 remoteID = 0;
    QString remoteName;
    int layoutState = 6;
    bool isAudioMute = false;
};
// Delivers the roster of `participants` and keeps them, so that layout requests can be
// answered with their streams (see setAnswerLayoutRequests).
void setParticipants(const QList<Participant> &participants, qint64 contentSenderPid = 0);
// When on, every layout request is answered with a stream report of the requested
// participants known from setParticipants, in the requested order. Off by default.
void setAnswerLayoutRequests(bool answer);
// The stream a participant shows; the content sender's stream is marked as content.
XYLinkSDKLayoutInfoPtr streamOf(const Participant &participant, bool isContent = false);

// Records are kept only while recording is on (off at start): the running client never
// collects them. Turning it off forgets what was recorded; reset() leaves the switch alone.
void setRecording(bool on);
bool isRecording();
// Every operation the application called while recording, in order: "initWithSettings" (extId, level,
// enableLog), "loginExternalAccount" (extUserId, userName), "logout", "makeCall" (number,
// callMode), "hangup", "changeMicState" (state), "enableSpeaker" (flag), "enableVideo"
// (enable), "customLayout" (element count, forceRequest; see layoutRequests).
struct RecordedCall {
    QString operation;
    QVariantList arguments;
};
QList<RecordedCall> recordedCalls();
QStringList recordedOperations();
QList<RecordedCall> recordedCalls(const QString &operation);

struct LayoutRequest {
    XYLinkSDKCustomLayoutInfo layoutInfo;
    bool forceRequest = false;
};
QList<LayoutRequest> layoutRequests();
// Forgets the recorded operations and layout requests.
void clearRecords();

// The SDK's state.
bool isStarted();
bool isLoggedIn();
QString loggedInExternalId();
QString loggedInUserName();
qint64 loggedInUserId();
int callState();
QString currentCallNumber();

// Device states set without recording an operation.
void setMicMuted(bool muted);
void setSpeakerMuted(bool muted);
void setVideoMuted(bool muted);

// Whether a local preview may open a real camera; on by default.
void setLocalCameraAllowed(bool allowed);

// The meeting-service id a login with `extUserId` yields; stable across runs.
qint64 userIdForExternalAccount(const QString &extUserId);

// Deliveries and completions not yet handed over.
int pendingDeliveries();
// Runs the event loop until nothing is pending (or `timeoutMs` has passed); true when empty.
bool flush(int timeoutMs = 2000);

// Back to a fresh SDK: not started, logged out, no call, devices open, outcomes Succeed, no
// participants, no records; deliveries still pending are dropped. The delegate and the
// recording switch stay.
void reset();

} // namespace XYLinkSDKScript
