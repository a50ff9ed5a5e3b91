#pragma once

#include "shell/KTRange.h"
#include "shell/KTVideoModel.h"
#include "shell/XYLinkUtilDelegate.h"

#include <XYLinkSDK/XYLinkSDK.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// The client's one gateway to the video-meeting SDK: starts it, logs the user in and out,
// places and ends the live class's call, switches microphone, speaker and camera, turns the
// SDK's roster and stream reports into KTVideoModel lists, chooses whose videos the SDK is asked
// for (teacher, shared content, the student on stage and a window of five other participants
// that pages round the list), carries out the host's mute and release, and tells its delegate.
//
// Everything runs on the GUI thread. SDK callbacks that arrive on another thread are handed to
// the GUI thread before anything else happens.
//
// Records are shared (KTVideoModelPtr): the lists handed to the delegate hold the same objects
// that become speakerVideoModel, contentVideoModel, upPlatformModel and videoModelArray.
class XYLinkUtil : public QObject, public XYLinkSDKDelegate {
    Q_OBJECT
public:
    // How many others the window holds.
    static constexpr quint64 WindowLength = 5;
    // How long the start waits for the SDK's start report before it goes on without it.
    static constexpr int DefaultStartTimeoutMs = 10000;

    // The instance the application uses, made on first use and kept for the whole run.
    static XYLinkUtil &sharedInstance();

    // A separate instance; the application uses sharedInstance(). While started, an instance is
    // the SDK's delegate; destroying it detaches it from the SDK.
    explicit XYLinkUtil(QObject *parent = nullptr);
    ~XYLinkUtil() override;

    // Starts the SDK with the extension identifier of the settings, log level 3 and the SDK's
    // logging on. `block` runs once: when the SDK reports that it has started, or after
    // startTimeout() if it never does, so that the start-up always goes on.
    void initWithBlock(std::function<void()> block);
    int startTimeout() const { return m_startTimeoutMs; }
    void setStartTimeout(int milliseconds) { m_startTimeoutMs = milliseconds; }

    // Logs in with the user id as decimal text and the nickname; the meeting-service id the
    // SDK reports becomes the shared KTUserModel's playerId.
    void loginWithUserId(const QString &userId, const QString &userName);
    // Logs out; once the SDK confirms it, logs the shared KTUserModel in again (id and
    // nickname), so a changed nickname reaches the meeting service. No new login after a failed
    // logout, nor when the shared user record holds no user.
    void logout();

    // Calls the meeting room `number`.
    void makeCall(const QString &number);
    // Forgets the call's roster, window and stage state, then ends the call. `done` runs on the
    // GUI thread once the SDK has ended it (at once without a started SDK).
    void hangup(std::function<void()> done = {});

    // Device states, read from the SDK each time.
    bool isMicrophoneMute() const;
    // Switches the microphone when `mute` differs from its current state.
    void setIsMicrophoneMute(bool mute);
    bool isSpeakerMute() const;
    void setIsSpeakerMute(bool mute);
    bool isVideoMute() const;
    void setIsVideoMute(bool mute);

    // Moves the window on by one participant, wrapping round the list.
    void nextVideos();
    // Asks again for the current window's videos, forced.
    void refreshCurrentVideos();
    // Selects the window `length` others from `location` and asks the SDK for its videos
    // together with the teacher's, the content's and the on-stage student's. A location past
    // the end of the list restarts the window at {0, 5}. Does nothing before the first roster
    // the delegate took (and after a hang-up).
    void getVideoWithRange(quint64 location, quint64 length);
    // Finds the on-stage student's record among the others by the player id the delegate
    // gives; with no match the stage is cleared.
    void obtainUpplatformModel();
    // Whether `deviceId` holds `playerId` as a whole number: a run of digits of that value, not
    // digits inside a longer number (player 12 is in "dev-12" and "12@DESK", not in "123").
    static bool deviceIdHoldsPlayerId(const QString &deviceId, qint64 playerId);

    // The SDK's shared object, taken at start; null before.
    XYLinkSDK *linkSDK() const { return m_linkSDK; }

    // Held without ownership; lapses by itself when the delegate is destroyed.
    XYLinkUtilDelegate *delegate() const;
    void setDelegate(XYLinkUtilDelegate *delegate);

    // Participant id -> call number, from the last roster.
    QMap<qint64, QString> participantMap() const { return m_participantMap; }
    void setParticipantMap(const QMap<qint64, QString> &map) { m_participantMap = map; }

    // The roster entries that are neither the teacher nor the content sender, in roster order.
    QList<KTVideoModelPtr> videoModelArray() const { return m_videoModelArray; }
    void setVideoModelArray(const QList<KTVideoModelPtr> &array);
    // Whether videoModelArray has been set since the start or the last hang-up.
    bool hasVideoModelArray() const { return m_hasVideoModelArray; }

    KTVideoModelPtr speakerVideoModel() const { return m_speakerVideoModel; }
    void setSpeakerVideoModel(KTVideoModelPtr model) { m_speakerVideoModel = std::move(model); }
    KTVideoModelPtr contentVideoModel() const { return m_contentVideoModel; }
    void setContentVideoModel(KTVideoModelPtr model) { m_contentVideoModel = std::move(model); }
    KTVideoModelPtr upPlatformModel() const { return m_upPlatformModel; }
    void setUpPlatformModel(KTVideoModelPtr model) { m_upPlatformModel = std::move(model); }

    // A student is on stage; set by the classroom, cleared here when the student is not found.
    bool hasUpPlatformer() const { return m_hasUpPlatformer; }
    void setHasUpPlatformer(bool value) { m_hasUpPlatformer = value; }
    // The on-stage student's player id as the delegate last gave it.
    qint64 upPlatformerPlayerId() const { return m_upPlatformerPlayerId; }
    void setUpPlatformerPlayerId(qint64 value) { m_upPlatformerPlayerId = value; }

    // The window of videoModelArray whose videos are requested; {0, 5} at start and after a
    // hang-up.
    KTRange rosterRange() const { return m_rosterRange; }
    void setRosterRange(const KTRange &range) { m_rosterRange = range; }

    // XYLinkSDKDelegate
    void xyLinkSDKOnNetworkDetectionFinished(int level) override;
    void xyLinkSDKOnCallStateChangeWithInfo(const XYLinkSDKCallInfo &info, int state,
                                            const QString &reason) override;
    void xyLinkSDKOnRosterChanged(const XYLinkSDKRosterInfo &roster) override;
    void xyLinkSDKOnVideoStreamChanged(const QList<XYLinkSDKLayoutInfoPtr> &videos) override;
    void xyLinkSDKOnConfMgmtStateChanged(const XYLinkSDKConfMgmtInfo &info) override;
    void xyLinkSDKOnConnectStateChanged(int state) override;
    void xyLinkSDKOnAccountKickedOut() override;
    void xyLinkSDKOnCallFailed(int code, const QString &reason) override;
    void xyLinkSDKOnNetworkIndicatorLevelChanged(int level) override;
    void xyLinkSDKOnDeviceListChange(int deviceType) override;

private:
    // True when the caller is off the GUI thread; `work` then runs there later instead.
    bool handedToGuiThread(std::function<void()> work);
    void requestWindow(quint64 location, quint64 length, bool force);
    void handleRoster(const XYLinkSDKRosterInfo &roster);
    void handleStreams(const QList<XYLinkSDKLayoutInfoPtr> &videos);
    void handleConfMgmt(const XYLinkSDKConfMgmtInfo &info);

    XYLinkSDK *m_linkSDK = nullptr;
    KTWeakDelegate<XYLinkUtilDelegate> m_delegate;
    QMap<qint64, QString> m_participantMap;
    QList<KTVideoModelPtr> m_videoModelArray;
    bool m_hasVideoModelArray = false;
    KTVideoModelPtr m_speakerVideoModel;
    KTVideoModelPtr m_contentVideoModel;
    KTVideoModelPtr m_upPlatformModel;
    bool m_hasUpPlatformer = false;
    qint64 m_upPlatformerPlayerId = 0;
    KTRange m_rosterRange{0, WindowLength};
    int m_startTimeoutMs = DefaultStartTimeoutMs;
};
