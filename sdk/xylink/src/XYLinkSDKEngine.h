#pragma once

#include <XYLinkSDK/XYLinkSDK.h>
#include <XYLinkSDK/XYLinkSDKScript.h>

#include <QLoggingCategory>
#include <QObject>
#include <atomic>
#include <functional>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcXYLinkSDK)

// The state behind the shared SDK object and the script. Lives on the GUI thread; everything
// the SDK reports goes through its queue so that it arrives later, in order, on that thread.
class XYLinkSDKEngine : public QObject {
    Q_OBJECT
public:
    static XYLinkSDKEngine &instance();

    // Runs `fn` on the GUI thread on a later turn of the event loop; dropped by a reset.
    void post(std::function<void()> fn);
    // Hands a report to whichever delegate is set when it is delivered.
    void deliver(std::function<void(XYLinkSDKDelegate &)> fn);
    // A call-state report that also moves the SDK's own call state. `aboutCurrentCall` takes
    // the call's number when the report is delivered instead of `info`.
    void deliverCallState(const XYLinkSDKCallInfo &info, int state, const QString &reason,
                          bool aboutCurrentCall = false);
    void deliverStreamsFor(const XYLinkSDKCustomLayoutInfo &layoutInfo);

    // The stream a scripted participant shows, and the id a login yields (see the script).
    static XYLinkSDKLayoutInfoPtr streamOf(const XYLinkSDKScript::Participant &participant, bool isContent);
    static qint64 userIdForExternalAccount(const QString &extUserId);

    void record(const QString &operation, const QVariantList &arguments = {});
    void log(const QString &message) const;
    void setVideoMuted(bool muted);
    void reset();

    int pending() const { return m_pending.load(); }

    XYLinkSDKDelegate *delegate = nullptr;
    XYSettings *settings = nullptr;

    XYLinkSDKScript::Outcome startOutcome = XYLinkSDKScript::Outcome::Succeed;
    XYLinkSDKScript::Outcome loginOutcome = XYLinkSDKScript::Outcome::Succeed;
    XYLinkSDKScript::Outcome logoutOutcome = XYLinkSDKScript::Outcome::Succeed;

    bool started = false;
    bool loggedIn = false;
    QString externalId;
    QString userName;
    qint64 userId = 0;

    int callState = XYLinkSDKScript::CallStateIdle;
    QString callNumber;

    bool micMuted = false;
    bool speakerMuted = false;
    bool videoMuted = false;
    bool localCameraAllowed = true;

    QList<XYLinkSDKScript::Participant> participants;
    qint64 contentSenderPid = 0;
    bool answerLayoutRequests = false;

    // The running client keeps no record of its calls: only a script that asks gets them.
    bool recording = false;
    QList<XYLinkSDKScript::RecordedCall> calls;
    QList<XYLinkSDKScript::LayoutRequest> layoutRequests;
    // The previous layout request, recorded or not.
    std::optional<XYLinkSDKCustomLayoutInfo> lastLayout;

signals:
    void videoMutedChanged(bool muted);

private:
    XYLinkSDKEngine();

    std::atomic<int> m_pending{0};
    std::atomic<quint64> m_generation{0};
};
