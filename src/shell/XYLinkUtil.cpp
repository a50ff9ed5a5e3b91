#include "XYLinkUtil.h"

#include "platform/KTSettings.h"
#include "shell/KTUserModel.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcMeeting, "harborvale.meeting")

// The call state the SDK reports when a call has ended, and the reason code with which the
// meeting service ends a class whose course is over.
constexpr int CallStateEnded = 1;
const QLatin1String CourseOverReason("424");

// SDK completions may come from any thread; what they touch lives on the GUI thread.
void runOnGuiThread(std::function<void()> work)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

} // namespace

XYLinkUtil &XYLinkUtil::sharedInstance()
{
    // Kept for the whole run: the SDK holds it as its delegate until the process ends.
    static XYLinkUtil *instance = new XYLinkUtil;
    return *instance;
}

XYLinkUtil::XYLinkUtil(QObject *parent)
    : QObject(parent)
{
    if (!parent) {
        if (QCoreApplication *app = QCoreApplication::instance(); app && thread() != app->thread())
            moveToThread(app->thread());
    }
}

XYLinkUtil::~XYLinkUtil()
{
    if (m_linkSDK && m_linkSDK->delegate() == static_cast<XYLinkSDKDelegate *>(this))
        m_linkSDK->setDelegate(nullptr);
}

void XYLinkUtil::initWithBlock(std::function<void()> block)
{
    m_linkSDK = XYLinkSDK::sharedXYLinkSDK();

    XYSettings *settings = XYSettings::sharedXYSettings();
    settings->setExtId(KTSettings::sharedInstance().xylinkExtId);
    settings->setLevel(3);
    settings->setEnableLog(true);
    settings->setRoomServer(KTSettings::sharedInstance().xylinkRoomServer);

    // Ready for the SDK's callbacks before it can send any.
    m_linkSDK->setDelegate(this);
    m_rosterRange = {0, WindowLength};
    m_contentVideoModel.reset();
    m_speakerVideoModel.reset();

    // The start-up continues only in `block`: it must run exactly once, even when the SDK
    // never reports that it has started.
    struct Start {
        std::function<void()> block;
        bool done = false;
    };
    auto start = std::make_shared<Start>();
    start->block = std::move(block);
    auto finish = [start] {
        if (start->done)
            return;
        start->done = true;
        if (auto run = std::exchange(start->block, {}))
            run();
    };

    QPointer<XYLinkUtil> self(this);
    QTimer::singleShot(m_startTimeoutMs, this, [start, finish] {
        if (!start->done)
            qCWarning(lcMeeting) << "video-meeting SDK did not report its start; going on without it";
        finish();
    });
    m_linkSDK->initWithSettings(settings, [self, finish] {
        runOnGuiThread([self, finish] {
            if (self)
                finish();
        });
    });
}

void XYLinkUtil::loginWithUserId(const QString &userId, const QString &userName)
{
    if (!m_linkSDK)
        return;
    m_linkSDK->loginExternalAccount(userId, userName, [](const XYLinkSDKLoginResult &result) {
        const qint64 playerId = result.userId;
        runOnGuiThread([playerId] { KTUserModel::sharedInstance().setPlayerId(playerId); });
    });
}

void XYLinkUtil::logout()
{
    if (!m_linkSDK)
        return;
    QPointer<XYLinkUtil> self(this);
    m_linkSDK->logout([self](bool succeeded) {
        if (!succeeded)
            return;
        runOnGuiThread([self] {
            if (!self)
                return;
            const KTUserModel &user = KTUserModel::sharedInstance();
            // With no user there is nobody to log in again; an id of 0 would log in a
            // meeting account that belongs to no one.
            if (user.id() == 0)
                return;
            self->loginWithUserId(QString::number(user.id()), user.nickname());
        });
    });
}

void XYLinkUtil::makeCall(const QString &number)
{
    if (m_linkSDK)
        m_linkSDK->makeCall(number, 0);
}

void XYLinkUtil::hangup(std::function<void()> done)
{
    m_videoModelArray.clear();
    m_hasVideoModelArray = false;
    m_speakerVideoModel.reset();
    m_contentVideoModel.reset();
    m_upPlatformModel.reset();
    m_hasUpPlatformer = false;
    m_rosterRange = {0, WindowLength};
    m_participantMap.clear();
    if (!m_linkSDK) {
        if (done)
            done();
        return;
    }
    std::function<void()> completion;
    if (done)
        completion = [done = std::move(done)] { runOnGuiThread(done); };
    m_linkSDK->hangup(std::move(completion));
}

bool XYLinkUtil::isMicrophoneMute() const
{
    return m_linkSDK && m_linkSDK->micIsMuted();
}

void XYLinkUtil::setIsMicrophoneMute(bool mute)
{
    // The SDK only knows how to switch the microphone over, so switching when it is already
    // in the asked state would do the opposite of what was asked.
    if (!m_linkSDK || m_linkSDK->micIsMuted() == mute)
        return;
    m_linkSDK->changeMicState(1);
}

bool XYLinkUtil::isSpeakerMute() const
{
    return m_linkSDK && m_linkSDK->speakerIsMuted();
}

void XYLinkUtil::setIsSpeakerMute(bool mute)
{
    if (m_linkSDK)
        m_linkSDK->enableSpeaker(mute);
}

bool XYLinkUtil::isVideoMute() const
{
    return m_linkSDK && m_linkSDK->videoIsMuted();
}

void XYLinkUtil::setIsVideoMute(bool mute)
{
    if (m_linkSDK)
        m_linkSDK->enableVideo(!mute);
}

void XYLinkUtil::nextVideos()
{
    getVideoWithRange(m_rosterRange.location + 1, WindowLength);
}

void XYLinkUtil::refreshCurrentVideos()
{
    requestWindow(m_rosterRange.location, WindowLength, true);
}

void XYLinkUtil::getVideoWithRange(quint64 location, quint64 length)
{
    requestWindow(location, length, false);
}

void XYLinkUtil::requestWindow(quint64 location, quint64 length, bool force)
{
    if (!m_hasVideoModelArray)
        return;
    const auto count = quint64(m_videoModelArray.size());
    if (count == 0 || location >= count) {
        location = 0;
        length = WindowLength;
    }
    m_rosterRange = {location, length};

    // From `location` on, wrapping round to the start but never past `location` again.
    QList<KTVideoModelPtr> window;
    const quint64 taken = std::min(length, count);
    window.reserve(qsizetype(taken) + 3);
    for (quint64 i = 0; i < taken; ++i)
        window.append(m_videoModelArray.at(qsizetype((location + i) % count)));
    for (const KTVideoModelPtr &extra : {m_speakerVideoModel, m_contentVideoModel, m_upPlatformModel}) {
        if (extra)
            window.append(extra);
    }

    XYLinkSDKCustomLayoutInfo layout;
    layout.layoutMode = 0;
    layout.elements.reserve(window.size());
    for (const KTVideoModelPtr &model : std::as_const(window))
        layout.elements.append({model->participantId(), model->width(), model->height(), 0, 0});
    if (m_linkSDK)
        m_linkSDK->customLayout(layout, force);
}

void XYLinkUtil::obtainUpplatformModel()
{
    if (m_videoModelArray.isEmpty() || !m_hasUpPlatformer)
        return;
    XYLinkUtilDelegate *stage = delegate();
    m_upPlatformerPlayerId = stage ? stage->obtainUpPlatformPlayerId() : 0;

    KTVideoModelPtr found;
    // 0 (or less) is no player id: its digits would match device ids of unrelated students.
    if (m_upPlatformerPlayerId > 0) {
        const qint64 playerId = m_upPlatformerPlayerId;
        const auto it = std::find_if(m_videoModelArray.cbegin(), m_videoModelArray.cend(),
                                     [playerId](const KTVideoModelPtr &model) {
                                         return deviceIdHoldsPlayerId(model->deviceId(), playerId);
                                     });
        if (it != m_videoModelArray.cend())
            found = *it;
    }
    m_upPlatformModel = found;
    if (!found)
        m_hasUpPlatformer = false;
}

bool XYLinkUtil::deviceIdHoldsPlayerId(const QString &deviceId, qint64 playerId)
{
    if (playerId <= 0)
        return false;
    const QString wanted = QString::number(playerId);
    auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    for (qsizetype i = 0; i < deviceId.size();) {
        if (!isDigit(deviceId.at(i))) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < deviceId.size() && isDigit(deviceId.at(end)))
            ++end;
        // Leading zeros do not make another number; the run is compared as text, so a run too
        // long for any integer is simply a different number.
        qsizetype start = i;
        while (start < end - 1 && deviceId.at(start) == QLatin1Char('0'))
            ++start;
        if (QStringView(deviceId).sliced(start, end - start) == wanted)
            return true;
        i = end;
    }
    return false;
}

XYLinkUtilDelegate *XYLinkUtil::delegate() const
{
    return m_delegate.get();
}

void XYLinkUtil::setDelegate(XYLinkUtilDelegate *delegate)
{
    m_delegate = delegate;
}

void XYLinkUtil::setVideoModelArray(const QList<KTVideoModelPtr> &array)
{
    m_videoModelArray = array;
    m_hasVideoModelArray = true;
}

bool XYLinkUtil::handedToGuiThread(std::function<void()> work)
{
    if (QThread::currentThread() == thread())
        return false;
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
    return true;
}

void XYLinkUtil::xyLinkSDKOnNetworkDetectionFinished(int level)
{
    if (handedToGuiThread([this, level] { xyLinkSDKOnNetworkDetectionFinished(level); }))
        return;
    if (XYLinkUtilDelegate *d = delegate())
        d->detectionFinished();
}

void XYLinkUtil::xyLinkSDKOnCallStateChangeWithInfo(const XYLinkSDKCallInfo &info, int state,
                                                    const QString &reason)
{
    if (handedToGuiThread([this, info, state, reason] {
            xyLinkSDKOnCallStateChangeWithInfo(info, state, reason);
        }))
        return;
    if (state != CallStateEnded || !reason.contains(CourseOverReason))
        return;
    if (XYLinkUtilDelegate *d = delegate())
        d->courseOver();
}

void XYLinkUtil::xyLinkSDKOnRosterChanged(const XYLinkSDKRosterInfo &roster)
{
    if (handedToGuiThread([this, roster] { handleRoster(roster); }))
        return;
    handleRoster(roster);
}

void XYLinkUtil::handleRoster(const XYLinkSDKRosterInfo &roster)
{
    // 0 is the SDK's "nobody shares content": such a report keeps the previous content record.
    const qint64 contentPid = roster.contentSenderPid;
    const bool hasContent = contentPid != 0;

    m_participantMap.clear();
    QList<KTVideoModelPtr> models;
    models.reserve(roster.elements.size());
    for (const XYLinkSDKRosterElement &element : roster.elements) {
        auto model = std::make_shared<KTVideoModel>();
        model->setParticipantId(element.pid);
        model->setCallNumber(element.deviceAlias);
        model->setDeviceId(element.deviceId);
        models.append(model);
        if (hasContent && element.pid == contentPid)
            m_contentVideoModel = model;
        m_participantMap.insert(element.pid, element.deviceAlias);
    }

    // Only a delegate marks the teacher and sizes the records; without one the split and the
    // sizes would be meaningless, so the previous split stays.
    if (XYLinkUtilDelegate *d = delegate()) {
        d->rosterChanged(models);
        QList<KTVideoModelPtr> others;
        others.reserve(models.size());
        for (const KTVideoModelPtr &model : std::as_const(models)) {
            if (model->isSpeaker())
                m_speakerVideoModel = model;
            else if (!hasContent || model->participantId() != contentPid)
                others.append(model);
        }
        setVideoModelArray(others);
    }

    obtainUpplatformModel();
    getVideoWithRange(m_rosterRange.location, m_rosterRange.length);
}

void XYLinkUtil::xyLinkSDKOnVideoStreamChanged(const QList<XYLinkSDKLayoutInfoPtr> &videos)
{
    if (handedToGuiThread([this, videos] { handleStreams(videos); }))
        return;
    handleStreams(videos);
}

void XYLinkUtil::handleStreams(const QList<XYLinkSDKLayoutInfoPtr> &videos)
{
    XYLinkUtilDelegate *d = delegate();
    if (!d)
        return;
    QList<KTVideoModelPtr> models;
    models.reserve(videos.size());
    for (const XYLinkSDKLayoutInfoPtr &info : videos) {
        if (!info)
            continue; // the tiles rely on every stream record carrying its layout info
        auto model = std::make_shared<KTVideoModel>();
        model->setLayoutInfo(info);
        model->setCallNumber(m_participantMap.value(info->participantId));
        models.append(model);
    }
    d->videoStreamChanged(models);
}

void XYLinkUtil::xyLinkSDKOnConfMgmtStateChanged(const XYLinkSDKConfMgmtInfo &info)
{
    if (handedToGuiThread([this, info] { handleConfMgmt(info); }))
        return;
    handleConfMgmt(info);
}

void XYLinkUtil::handleConfMgmt(const XYLinkSDKConfMgmtInfo &info)
{
    const bool locked = info.isChairmanMode && info.muteIsDisabled;
    // The delegate hears of the host's action before the microphone is switched.
    auto tell = [this, locked](bool muted) {
        XYLinkUtilDelegate *d = delegate();
        if (!d)
            return;
        if (locked) {
            if (d->respondsToMicrophoneDisabled())
                d->microphoneDisabled(muted);
        } else {
            d->microphoneMuted(muted);
        }
    };

    if (info.operationStr == QLatin1String("mute")) {
        if (locked || !isMicrophoneMute())
            tell(true);
        // The SDK's switch only toggles: switch only while the microphone is still open.
        if (m_linkSDK && !isMicrophoneMute())
            m_linkSDK->changeMicState(0);
    } else if (info.operationStr == QLatin1String("unmute")) {
        if (!isMicrophoneMute())
            return;
        tell(false);
        if (m_linkSDK && isMicrophoneMute())
            m_linkSDK->changeMicState(0);
    }
}

// Accepted; nothing in the client depends on these reports.
void XYLinkUtil::xyLinkSDKOnConnectStateChanged(int) {}
void XYLinkUtil::xyLinkSDKOnAccountKickedOut() {}
void XYLinkUtil::xyLinkSDKOnCallFailed(int, const QString &) {}
void XYLinkUtil::xyLinkSDKOnNetworkIndicatorLevelChanged(int) {}
void XYLinkUtil::xyLinkSDKOnDeviceListChange(int) {}
