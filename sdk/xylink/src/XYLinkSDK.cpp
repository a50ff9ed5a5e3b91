/*
 * Implements the XYLinkSDK calls the client makes, on top of the shared XYLinkSDKEngine. Each call
 * is recorded if the script asks for it, reads the outcome the script chose, and answers through
 * the engine's queue, so results and delegate reports arrive on a later turn of the GUI event
 * loop. makeCall and hangup also start and end the room client's lookup of who is in the call.
 * customLayout answers with video streams only once the room client or the script turns layout
 * answers on.
 */
#include "XYLinkSDKEngine.h"
#include "XYLinkSDKRoomClient.h"

#include <XYLinkSDK/XYLinkSDK.h>

using XYLinkSDKScript::Outcome;

namespace {
XYLinkSDKEngine &engine()
{
    return XYLinkSDKEngine::instance();
}
} // namespace

XYLinkSDK *XYLinkSDK::sharedXYLinkSDK()
{
    static XYLinkSDK *sdk = new XYLinkSDK;
    XYLinkSDKEngine::instance(); // bound to the GUI thread from the first use on
    return sdk;
}

void XYLinkSDK::initWithSettings(XYSettings *settings, std::function<void()> block)
{
    auto &e = engine();
    e.settings = settings;
    // A null settings pointer is recorded with no arguments, and it is still stored, so log()
    // stays silent afterwards.
    e.record(QStringLiteral("initWithSettings"),
             settings ? QVariantList{settings->extId(), settings->level(), settings->enableLog()}
                      : QVariantList{});
    // Fail and NeverReport both end here: the block is never called and isStarted stays false.
    if (e.startOutcome != Outcome::Succeed) {
        e.log(QStringLiteral("start did not complete"));
        return;
    }
    // started turns true only when this runs, so isStarted reads false right after the call until
    // the queue drains.
    e.post([&e, block = std::move(block)] {
        e.started = true;
        e.log(QStringLiteral("started"));
        if (block)
            block();
    });
}

void XYLinkSDK::setDelegate(XYLinkSDKDelegate *delegate)
{
    engine().delegate = delegate;
}

XYLinkSDKDelegate *XYLinkSDK::delegate() const
{
    return engine().delegate;
}

void XYLinkSDK::loginExternalAccount(const QString &extUserId, const QString &userName,
                                     std::function<void(const XYLinkSDKLoginResult &)> result)
{
    auto &e = engine();
    e.record(QStringLiteral("loginExternalAccount"), {extUserId, userName});
    Outcome outcome = e.loginOutcome;
    // A blank or whitespace-only id fails even when success was scripted, while a scripted
    // NeverReport still gives no answer at all.
    if (extUserId.trimmed().isEmpty() && outcome == Outcome::Succeed)
        outcome = Outcome::Fail;
    if (outcome == Outcome::NeverReport)
        return;
    // A failed login still calls the result, with a default-constructed XYLinkSDKLoginResult and
    // no change to the logged-in state.
    e.post([&e, outcome, extUserId, userName, result = std::move(result)] {
        XYLinkSDKLoginResult r;
        if (outcome == Outcome::Succeed) {
            // The same external id always yields the same user id, the one the script's
            // userIdForExternalAccount returns.
            r.userId = XYLinkSDKEngine::userIdForExternalAccount(extUserId);
            e.loggedIn = true;
            e.externalId = extUserId;
            e.userName = userName;
            e.userId = r.userId;
            e.log(QStringLiteral("logged in as %1").arg(r.userId));
        } else {
            e.log(QStringLiteral("login failed"));
        }
        if (result)
            result(r);
    });
}

void XYLinkSDK::logout(std::function<void(bool)> block)
{
    auto &e = engine();
    e.record(QStringLiteral("logout"));
    const Outcome outcome = e.logoutOutcome;
    if (outcome == Outcome::NeverReport)
        return;
    // On failure the account fields stay as they were and block receives false.
    e.post([&e, outcome, block = std::move(block)] {
        const bool ok = outcome == Outcome::Succeed;
        if (ok) {
            e.loggedIn = false;
            e.externalId.clear();
            e.userName.clear();
            e.userId = 0;
        }
        e.log(ok ? QStringLiteral("logged out") : QStringLiteral("logout failed"));
        if (block)
            block(ok);
    });
}

void XYLinkSDK::makeCall(const QString &number, int callMode)
{
    auto &e = engine();
    e.record(QStringLiteral("makeCall"), {number, callMode});
    // An empty or blank number fails at once through the delegate with code 1, leaving callNumber
    // and callState unchanged.
    if (number.trimmed().isEmpty()) {
        e.deliver([](XYLinkSDKDelegate &d) {
            d.xyLinkSDKOnCallFailed(1, QStringLiteral("INVALID_NUMBER"));
        });
        return;
    }
    // callNumber is set now, before either state report is delivered. The room client's reply
    // check and any hangup in between therefore see this call.
    e.callNumber = number;
    const XYLinkSDKCallInfo info{number};
    // Connecting and Connected are queued back to back, so the delegate receives both, in that
    // order, on later turns.
    e.deliverCallState(info, XYLinkSDKScript::CallStateConnecting, QString());
    e.deliverCallState(info, XYLinkSDKScript::CallStateConnected, QString());
    XYLinkSDKRoomClient::instance().callStarted(number);
}

void XYLinkSDK::hangup(std::function<void()> completion)
{
    auto &e = engine();
    e.record(QStringLiteral("hangup"));
    // The room client is ended first so that a reply or course-over timer for this call can no
    // longer act.
    XYLinkSDKRoomClient::instance().callEnded();
    if (!e.callNumber.isEmpty()) {
        const XYLinkSDKCallInfo info{e.callNumber};
        // Cleared before the report is queued. On delivery the report's number then no longer
        // matches callNumber, so a call placed in between is left alone.
        e.callNumber.clear();
        e.deliverCallState(info, XYLinkSDKScript::CallStateDisconnected,
                           QStringLiteral("LOCAL_HANGUP"));
    }
    if (completion)
        e.post(std::move(completion));
}

bool XYLinkSDK::micIsMuted() const
{
    return engine().micMuted;
}

bool XYLinkSDK::speakerIsMuted() const
{
    return engine().speakerMuted;
}

bool XYLinkSDK::videoIsMuted() const
{
    return engine().videoMuted;
}

void XYLinkSDK::changeMicState(int state)
{
    auto &e = engine();
    e.record(QStringLiteral("changeMicState"), {state});
    e.micMuted = !e.micMuted;
}

void XYLinkSDK::enableSpeaker(bool flag)
{
    auto &e = engine();
    e.record(QStringLiteral("enableSpeaker"), {flag});
    e.speakerMuted = flag;
}

void XYLinkSDK::enableVideo(bool enable)
{
    auto &e = engine();
    e.record(QStringLiteral("enableVideo"), {enable});
    e.setVideoMuted(!enable);
}

void XYLinkSDK::customLayout(const XYLinkSDKCustomLayoutInfo &layoutInfo, bool forceRequest)
{
    auto &e = engine();
    e.record(QStringLiteral("customLayout"), {int(layoutInfo.elements.size()), forceRequest});
    // An unforced request equal to the previous one changes nothing at the far end.
    const bool unchanged = e.lastLayout && *e.lastLayout == layoutInfo;
    // This must follow the comparison above; otherwise every request would compare equal to
    // itself.
    e.lastLayout = layoutInfo;
    if (e.recording)
        e.layoutRequests.append({layoutInfo, forceRequest});
    // Example: the same layout sent twice without forceRequest is answered only the first time,
    // while with forceRequest set both are answered. Nothing is answered while
    // answerLayoutRequests is false.
    if (e.answerLayoutRequests && (forceRequest || !unchanged))
        e.deliverStreamsFor(layoutInfo);
}
