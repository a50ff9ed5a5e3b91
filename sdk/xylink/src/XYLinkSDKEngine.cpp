/*
 * Carries out the engine's queue, its delegate reports, the streams and ids it derives, and its
 * reset. Every report and scripted state change goes through post. post queues a function on the
 * engine's thread and counts it as pending until it runs, and the generation number taken at post
 * time lets reset drop everything queued before it. deliverCallState and deliverStreamsFor read
 * engine state when their function runs, not when it is queued, so they see every state change
 * queued before them.
 */
#include "XYLinkSDKEngine.h"
#include "XYLinkSDKRoomClient.h"

#include <QCoreApplication>
#include <QThread>

// Quiet unless asked for with QT_LOGGING_RULES, like a vendor's log file nobody reads.
Q_LOGGING_CATEGORY(lcXYLinkSDK, "xylinksdk", QtWarningMsg)

XYLinkSDKEngine &XYLinkSDKEngine::instance()
{
    static XYLinkSDKEngine *engine = new XYLinkSDKEngine;
    return *engine;
}

// The engine is moved only when an application object already exists; otherwise it stays on the
// thread that created it.
XYLinkSDKEngine::XYLinkSDKEngine()
{
    // Reports must arrive on the GUI thread whoever touched the SDK first.
    if (auto *app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
}

void XYLinkSDKEngine::post(std::function<void()> fn)
{
    // Counted before queueing, and uncounted whether or not fn runs, so the count still falls to
    // zero after a reset. Example: two posts followed by a reset run as no-ops, and pending goes
    // 2, 1, 0.
    ++m_pending;
    const quint64 generation = m_generation.load();
    QMetaObject::invokeMethod(
        this,
        [this, generation, fn = std::move(fn)] {
            --m_pending;
            // A reset since posting has raised the generation, so fn is skipped.
            if (generation == m_generation.load())
                fn();
        },
        Qt::QueuedConnection);
}

void XYLinkSDKEngine::deliver(std::function<void(XYLinkSDKDelegate &)> fn)
{
    post([this, fn = std::move(fn)] {
        // With no delegate set at delivery time the report is dropped, not kept for a later
        // delegate.
        if (delegate)
            fn(*delegate);
    });
}

void XYLinkSDKEngine::deliverCallState(const XYLinkSDKCallInfo &given, int state,
                                       const QString &reason, bool aboutCurrentCall)
{
    post([this, given, state, reason, aboutCurrentCall] {
        // Example: remoteHangup queues an empty info. If callNumber is "123" when this runs, the
        // delegate receives "123" and callNumber is cleared.
        const XYLinkSDKCallInfo info = aboutCurrentCall ? XYLinkSDKCallInfo{callNumber} : given;
        // callState moves even for a report about an earlier call.
        callState = state;
        // A report about an earlier call must not end the one placed since.
        if (state == XYLinkSDKScript::CallStateDisconnected && info.callNumber == callNumber)
            callNumber.clear();
        log(QStringLiteral("call state %1 (%2)").arg(state).arg(reason));
        if (delegate)
            delegate->xyLinkSDKOnCallStateChangeWithInfo(info, state, reason);
    });
}

void XYLinkSDKEngine::deliverStreamsFor(const XYLinkSDKCustomLayoutInfo &layoutInfo)
{
    // Participants are looked up on delivery, after any scripted change asked for before.
    post([this, layoutInfo] {
        QList<XYLinkSDKLayoutInfoPtr> streams;
        for (const XYLinkSDKCustomLayoutElement &element : layoutInfo.elements) {
            for (const XYLinkSDKScript::Participant &participant : std::as_const(participants)) {
                if (participant.pid == element.participantId) {
                    // Streams keep the layout's element order. An element id with no matching
                    // participant is skipped, so the list can be shorter than the layout. A stream
                    // counts as content only when its pid equals contentSenderPid.
                    streams << streamOf(participant, participant.pid == contentSenderPid);
                    break;
                }
            }
        }
        if (delegate)
            delegate->xyLinkSDKOnVideoStreamChanged(streams);
    });
}

XYLinkSDKLayoutInfoPtr XYLinkSDKEngine::streamOf(const XYLinkSDKScript::Participant &participant, bool isContent)
{
    auto info = std::make_shared<XYLinkSDKLayoutInfo>();
    info->participantId = participant.pid;
    info->remoteID = participant.remoteID;
    info->remoteType = 1;
    info->remoteName = participant.remoteName;
    // Example: remoteID 7 gives remoteUri "7@SOFT", and pid 3 gives streamID "video-3", or
    // "content-3" for content.
    info->remoteUri = QStringLiteral("%1@SOFT").arg(participant.remoteID);
    info->isContent = isContent;
    info->streamID = (isContent ? QStringLiteral("content-%1") : QStringLiteral("video-%1"))
                         .arg(participant.pid);
    info->layoutState = participant.layoutState;
    info->isAudioMute = participant.isAudioMute;
    return info;
}

qint64 XYLinkSDKEngine::userIdForExternalAccount(const QString &extUserId)
{
    // FNV-1a over the UTF-8 text, folded into nine digits: stable across runs and machines.
    quint32 hash = 2166136261u;
    for (const char c : extUserId.toUtf8()) {
        hash ^= quint8(c);
        hash *= 16777619u;
    }
    // hash % 900000000 lies in 0..899999999, so every id has nine digits, from 100000000 to
    // 999999999.
    return 100000000 + qint64(hash % 900000000u);
}

void XYLinkSDKEngine::record(const QString &operation, const QVariantList &arguments)
{
    if (recording)
        calls.append({operation, arguments});
}

void XYLinkSDKEngine::log(const QString &message) const
{
    // Both a settings pointer and its enableLog are needed before the category is asked at all.
    if (settings && settings->enableLog())
        qCInfo(lcXYLinkSDK).noquote() << message;
}

void XYLinkSDKEngine::setVideoMuted(bool muted)
{
    if (videoMuted == muted)
        return;
    videoMuted = muted;
    // Emitted only on a real change, so views rebuild their camera once per change.
    emit videoMutedChanged(muted);
}

void XYLinkSDKEngine::reset()
{
    // The generation is raised first, which drops reports queued before this reset, including any
    // that would touch the fields cleared below.
    ++m_generation;
    // This also ends any room lookup and stops serving. The pending count is not zeroed here; it
    // drains as the dropped functions run.
    XYLinkSDKRoomClient::instance().callEnded();
    startOutcome = loginOutcome = logoutOutcome = XYLinkSDKScript::Outcome::Succeed;
    started = loggedIn = false;
    externalId.clear();
    userName.clear();
    userId = 0;
    callState = XYLinkSDKScript::CallStateIdle;
    callNumber.clear();
    micMuted = speakerMuted = false;
    setVideoMuted(false);
    localCameraAllowed = true;
    participants.clear();
    contentSenderPid = 0;
    answerLayoutRequests = false;
    // delegate and settings are kept across a reset.
    calls.clear();
    layoutRequests.clear();
    lastLayout.reset();
}
